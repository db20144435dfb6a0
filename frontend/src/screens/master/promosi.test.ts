import { describe, expect, test } from "vitest";
import {
  fromInputDateTime, newPromo, promoProblem, promoReady, promoStatus, promoValueText, toInputDateTime, windowText,
} from "./promosi";

const NOW = "2026-03-15 12:00:00";

describe("promotion status", () => {
  test.each([
    [1, "", "", "aktif"],
    [1, "2026-03-15 12:00:00", "", "aktif"], // starts this very second
    [1, "", "2026-03-15 12:00:00", "aktif"], // ends this very second
    [1, "2026-03-01 00:00:00", "2026-03-31 23:59:59", "aktif"],
    [1, "2026-03-15 12:00:01", "", "terjadwal"],
    [1, "2026-04-01 00:00:00", "2026-04-30 00:00:00", "terjadwal"],
    [1, "", "2026-03-15 11:59:59", "berakhir"],
    [1, "2026-01-01 00:00:00", "2026-02-01 00:00:00", "berakhir"],
    [0, "", "", "nonaktif"],
    [0, "2026-04-01 00:00:00", "", "nonaktif"], // switched off wins over scheduled
    [0, "", "2026-01-01 00:00:00", "nonaktif"],
    [2, "", "", "aktif"], // any value other than 0 counts as switched on, as at the till
  ])("aktif %i, from %j to %j: %s", (aktif, dari, sampai, want) => {
    expect(promoStatus({ aktif, dari, sampai }, NOW)).toBe(want);
  });
});

describe("promotion texts", () => {
  test.each([
    ["PERSEN", 10, "10%"],
    ["PERSEN", 2.5, "2,5%"],
    ["NOMINAL", 5000, "Rp 5.000"],
    ["BONUS_QTY", 2, "2"],
  ])("%s %d shows %j", (tipe, nilai, want) => {
    expect(promoValueText({ tipe, nilai })).toBe(want);
  });

  test.each([
    ["", "", "tanpa batas waktu"],
    ["2026-03-01 08:00:00", "", "mulai 2026-03-01 08:00"],
    ["", "2026-03-31 21:30:59", "sampai 2026-03-31 21:30"],
    ["2026-03-01 00:00:00", "2026-03-31 23:59:59", "2026-03-01 00:00 s/d 2026-03-31 23:59"],
  ])("window %j to %j reads %j", (dari, sampai, want) => {
    expect(windowText({ dari, sampai })).toBe(want);
  });

  test.each([
    ["2026-03-01 08:00:00", "2026-03-01T08:00:00"],
    ["2026-03-31 23:59:59", "2026-03-31T23:59:59"],
    ["", ""],
  ])("window end %j travels through the field as %j and back unchanged", (stored, field) => {
    expect(toInputDateTime(stored)).toBe(field);
    expect(fromInputDateTime(field)).toBe(stored);
  });

  test("a field that leaves out the seconds gives :00", () => {
    expect(fromInputDateTime("2026-03-01T08:15")).toBe("2026-03-01 08:15:00");
  });
});

describe("promotion form", () => {
  const base = { ...newPromo(), kode: "P1", nama: "Diskon", nilai: 10 };
  test.each([
    [{}, true],
    [{ kode: "  " }, false],
    [{ nama: "" }, false],
    [{ nilai: 0 }, false],
    [{ scope: "PRODUK" }, false],
    [{ scope: "PRODUK", produkKode: " " }, false],
    [{ scope: "PRODUK", produkKode: "001234" }, true],
    [{ scope: "KATEGORI" }, true],
  ])("%j: ready %s", (change, want) => {
    expect(promoReady({ ...base, ...change })).toBe(want);
  });

  test.each([
    [{}, null],
    [{ tipe: "PERSEN", nilai: 100 }, null],
    [{ tipe: "PERSEN", nilai: 101 }, "diskon persen tidak boleh lebih dari 100%"],
    [{ tipe: "PERSEN", nilai: -50 }, "nilai promosi tidak boleh negatif"],
    [{ tipe: "NOMINAL", nilai: 150000 }, null],
    [{ tipe: "NOMINAL", nilai: 1e9 }, null],
    [{ minTotal: -1 }, "minimal belanja tidak boleh negatif"],
    [{ dari: "2026-03-02 00:00:00", sampai: "2026-03-01 23:59:59" }, "akhir berlaku tidak boleh sebelum mulai berlaku"],
    [{ dari: "2026-03-02 00:00:00", sampai: "2026-03-02 00:00:00" }, null],
    [{ dari: "", sampai: "2020-01-01 00:00:00" }, null],
  ])("%j: problem %j", (change, want) => {
    expect(promoProblem({ ...base, ...change })).toBe(want);
  });
});
