import { describe, expect, test } from "vitest";
import { configFilePath, connectionHint, connectionText, readConnection, lastSentShown, portDigits, portOf, readRate, shopSavedText, shown, syncButtons, type SyncAction } from "./rules";

describe("readRate", () => {
  test.each([
    ["0.11", 0.11],
    ["0,1", 0.1],
    [" 0,12 ", 0.12],
    ["0", 0],
    ["0,0", 0],
    ["-0", 0],
    ["1", 1],
    [".5", 0.5],
    [",5", 0.5],
    ["1.", 1],
    ["+0.2", 0.2],
  ])("%j reads as %s", (text, rate) => {
    expect(readRate(text)).toEqual({ kind: "rate", rate });
  });

  test.each(["abc", "", "   ", "0.1.1", "0,1,1", "11%", "1e-1", "0.1 0.2", "Rp 1", "."])("%j is not a number and falls back to 0.11", (text) => {
    expect(readRate(text)).toEqual({ kind: "fallback", rate: 0.11 });
  });

  test.each([
    ["-0.01", "-0.01"],
    ["1.5", "1.5"],
    ["11", "11"],
    [" 2,5 ", "2,5"],
  ])("%j is refused, naming what was typed", (text, shown) => {
    const r = readRate(text);
    expect(r.kind).toBe("refused");
    if (r.kind === "refused") expect(r.text).toBe(`Tarif PPN harus antara 0 dan 1 (contoh 0.11), bukan ${shown}.`);
  });
});

describe("shopSavedText", () => {
  test.each([
    [readRate("0.11"), "0.11", "Pengaturan toko disimpan."],
    [readRate("0"), "0", "Pengaturan toko disimpan."],
    [null, "", "Pengaturan toko disimpan."],
    [readRate("sebelas"), " sebelas ", 'Pengaturan toko disimpan. Tarif PPN "sebelas" bukan angka, jadi dipakai 0.11.'],
  ])("%j typed %j", (reading, typed, want) => {
    expect(shopSavedText(reading, typed)).toBe(want);
  });
});

describe("port", () => {
  test.each([
    ["", 3306],
    ["0", 3306],
    ["000", 3306],
    ["3307", 3307],
    ["13306", 13306],
    ["33a07", 3307],
  ])("%j is sent as %s", (text, port) => {
    expect(portOf(text)).toBe(port);
  });

  test.each([
    ["3306", "3306"],
    ["33-06", "3306"],
    ["abc", ""],
    [" 12 ", "12"],
  ])("typing %j leaves %j in the field", (typed, kept) => {
    expect(portDigits(typed)).toBe(kept);
  });
});

describe("lastSentShown", () => {
  test.each([
    ["2026-12-16 10:00:00", true],
    ["1970-01-01 00:00:00", false],
    ["", false],
    [undefined, false],
  ])("%j → %s", (value, shown) => {
    expect(lastSentShown(value)).toBe(shown);
  });
});

describe("syncButtons", () => {
  const all = (save: boolean, test: boolean, sync: boolean) => ({ save, test, sync });
  test.each<[SyncAction | null, string, string | undefined, ReturnType<typeof all>]>([
    [null, "", undefined, all(false, false, false)],
    [null, "   ", "", all(false, false, false)],
    [null, "https://sinkron.example", undefined, all(true, true, false)],
    [null, "https://sinkron.example", "", all(true, true, false)],
    [null, "", "https://sinkron.example", all(false, false, true)],
    [null, "https://a", "https://a", all(true, true, true)],
    ["save", "https://a", "https://a", all(false, false, false)],
    ["test", "https://a", "https://a", all(false, false, false)],
    ["sync", "https://a", "https://a", all(false, false, false)],
  ])("busy %s, address %j, saved %j", (busy, address, saved, want) => {
    expect(syncButtons(busy, address, saved)).toEqual(want);
  });
});

describe("connectionHint", () => {
  test.each([
    [undefined, "..."],
    ["", "..."],
    ["tidak terhubung", "terputus"],
    ["10.11.6-MariaDB", "aktif"],
  ])("%j → %s", (serverVer, hint) => {
    expect(connectionHint(serverVer)).toBe(hint);
  });
});

describe("shown", () => {
  test.each([
    [undefined, "—"],
    [null, "—"],
    ["", "—"],
    ["••••••", "••••••"],
    [0, "0"],
    [25, "25"],
  ])("%j → %j", (v, want) => {
    expect(shown(v)).toBe(want);
  });
});

describe("configFilePath", () => {
  test.each([
    [{ path: "/home/toko/.kelantra/config.json", db: {} }, "/home/toko/.kelantra/config.json"],
    [{ db: {} }, ""],
    [{ path: 3 }, ""],
    [null, ""],
    ["config.json", ""],
  ])("%j → %j", (cfg, want) => {
    expect(configFilePath(cfg)).toBe(want);
  });
});

describe("the printer's connection", () => {
  test.each([
    ["", { kind: "", value: "" }],
    ["cups:Struk_Kasir", { kind: "cups", value: "Struk_Kasir" }],
    ["windows:EPSON TM-T82 Receipt", { kind: "windows", value: "EPSON TM-T82 Receipt" }],
    [" /dev/usb/lp0 ", { kind: "berkas", value: "/dev/usb/lp0" }],
    ["COM3", { kind: "berkas", value: "COM3" }],
    ["lpt1", { kind: "berkas", value: "lpt1" }],
    ["\\\\.\\COM10", { kind: "berkas", value: "\\\\.\\COM10" }],
    ["D:\\struk.prn", { kind: "berkas", value: "D:\\struk.prn" }],
    ["COMPUTER:9100", { kind: "jaringan", value: "COMPUTER:9100" }],
    ["192.168.1.50:9100", { kind: "jaringan", value: "192.168.1.50:9100" }],
  ])("%j reads back as it was written", (text, want) => {
    expect(readConnection(text)).toEqual(want);
    expect(connectionText(readConnection(text))).toBe(text.trim());
  });
  test("a kind without a value, or none chosen, stores nothing", () => {
    expect(connectionText({ kind: "jaringan", value: "  " })).toBe("");
    expect(connectionText({ kind: "", value: "192.168.1.50" })).toBe("");
    expect(connectionText({ kind: "cups", value: " Struk " })).toBe("cups:Struk");
    expect(connectionText({ kind: "windows", value: " Struk " })).toBe("windows:Struk");
  });
});
