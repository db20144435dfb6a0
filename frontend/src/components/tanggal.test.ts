import { describe, expect, test } from "vitest";
import { addDays, isoDate, maskTanggal, readTanggal, tanggalMessage, tanggalText } from "./tanggal";

describe("typing a date DD/MM/YYYY", () => {
  test.each([
    ["3", false, "3"],
    ["31", false, "31/"],
    ["3101", false, "31/01/"],
    ["31012027", false, "31/01/2027"],
    ["310120271", false, "31/01/2027"],
    ["1/", false, "01/"],
    ["1/2/2027", false, "01/02/2027"],
    ["1-2-2027", false, "01/02/2027"],
    ["01.02.2027", false, "01/02/2027"],
    ["31//", false, "31/"],
    ["31/01/2027", false, "31/01/2027"],
    ["ab31cd", false, "31/"],
    // Deleting: the slash added after a complete part can be deleted.
    ["31/01", true, "31/01"],
    ["31", true, "31"],
    ["31/0", true, "31/0"],
  ])("%j (deleting %s) shows %j", (raw, deleting, shown) => {
    expect(maskTanggal(raw, deleting)).toBe(shown);
  });
});

describe("reading a date", () => {
  test.each([
    ["31/01/2027", undefined, { kind: "date", iso: "2027-01-31" }],
    ["29/02/2028", undefined, { kind: "date", iso: "2028-02-29" }],
    ["29/02/2027", undefined, { kind: "wrong", text: "Tanggal 29/02/2027 tidak ada" }],
    ["31/04/2027", undefined, { kind: "wrong", text: "Tanggal 31/04/2027 tidak ada" }],
    ["00/01/2027", undefined, { kind: "wrong", text: "Tanggal 00/01/2027 tidak ada" }],
    ["12/13/2027", undefined, { kind: "wrong", text: "Tanggal 12/13/2027 tidak ada" }],
    ["01/01/0027", undefined, { kind: "wrong", text: "Tanggal 01/01/0027 tidak ada" }],
    ["14/12/2026", "2026-12-15", { kind: "wrong", text: "Tanggal tidak boleh sebelum 15/12/2026" }],
    ["15/12/2026", "2026-12-15", { kind: "date", iso: "2026-12-15" }],
    ["31/01/", undefined, { kind: "partial" }],
    ["  ", undefined, { kind: "empty" }],
  ] as const)("%j (not before %s) is %j", (text, min, reading) => {
    expect(readTanggal(text, min)).toEqual(reading);
  });

  test.each([
    [{ kind: "partial" } as const, false, ""],
    [{ kind: "partial" } as const, true, "Tanggal belum lengkap (HH/BB/TTTT)"],
    [{ kind: "wrong", text: "Tanggal 31/04/2027 tidak ada" } as const, false, "Tanggal 31/04/2027 tidak ada"],
    [{ kind: "empty" } as const, true, ""],
  ])("message for %j (field left: %s)", (reading, left, message) => {
    expect(tanggalMessage(reading, left)).toBe(message);
  });
});

describe("dates", () => {
  test.each([
    ["2026-12-15", 30, "2027-01-14"],
    ["2028-02-28", 1, "2028-02-29"],
    ["2027-03-31", -31, "2027-02-28"],
  ])("%s plus %i days is %s", (iso, n, want) => {
    expect(addDays(iso, n)).toBe(want);
  });

  test("a moment's local date, and the field's text for it", () => {
    expect(isoDate(new Date(2027, 0, 5, 23, 59))).toBe("2027-01-05");
    expect(tanggalText("2027-01-05")).toBe("05/01/2027");
    expect(tanggalText("")).toBe("");
  });
});
