import { describe, expect, test } from "vitest";
import type { DBInfo } from "./api";
import { offlineFrom, sessionFrom, windowTitle } from "./frame";

describe("session and title", () => {
  test.each([
    [{ namaToko: "TOKO MAJU", versi: "1.0.0" }, "Kelantra v1.0.0 \u2014 TOKO MAJU"],
    [{ namaToko: "TOKO MAJU", versi: "" }, "Kelantra v? \u2014 TOKO MAJU"],
    [{ namaToko: "TOKO MAJU", versi: " 1.0.0\n" }, "Kelantra v1.0.0 \u2014 TOKO MAJU"],
    [{ versi: "1.0.0" }, "Kelantra v1.0.0 \u2014 KELANTRA"],
  ])("title of %j", (raw, want) => {
    expect(windowTitle(sessionFrom(raw))).toBe(want);
  });
  test("fields of the wrong type keep the placeholder", () => {
    const s = sessionFrom({ namaToko: 5, ppnRate: "0.2", shift: "Malam" });
    expect(s.namaToko).toBe("KELANTRA");
    expect(s.ppnRate).toBe(0.11);
    expect(s.shift).toBe("Malam");
  });
});

describe("database check", () => {
  const info = (o: Partial<DBInfo>): DBInfo => ({
    host: "", port: 0, user: "", password: "", database: "", serverVer: "", maxOpenConn: 0, connected: false, ...o,
  });
  test.each([
    [info({ connected: true, serverVer: "10.11.6-MariaDB", host: "h" }), null],
    [info({ serverVer: "tidak terhubung", host: "db.lan", port: 3307, user: "kasir", database: "kelantra_db" }),
      { host: "db.lan", port: "3307", user: "kasir", database: "kelantra_db" }],
    [info({}), { host: "", port: "", user: "", database: "" }],
    // The boolean decides, whatever the version text says.
    [info({ connected: true, serverVer: "tidak terhubung" }), null],
    [info({ connected: false, serverVer: "10.11.6-MariaDB", host: "x" }), { host: "x", port: "", user: "", database: "" }],
    [null, null],
  ])("GetDBInfo %j", (answer, want) => {
    expect(offlineFrom(answer)).toEqual(want);
  });
});
