import { describe, expect, test } from "vitest";
import { datePart, fmtClock, fmtHeaderDate, fmtNum, fmtRp, timePart } from "./format";

describe("fmtNum", () => {
  test.each([
    [0, 0, "0"],
    [999, 0, "999"],
    [1000, 0, "1.000"],
    [1234567, 0, "1.234.567"],
    [-1234567, 0, "-1.234.567"],
    [2.5, 0, "3"],
    [-2.5, 0, "-2"],
    [1499.5, 0, "1.500"],
    [0.4, 0, "0"],
    [-0.4, 0, "0"],
    [1234.5, 2, "1.234,50"],
    [0.11, 2, "0,11"],
    [-0.001, 2, "0,00"],
    [-1234.25, 1, "-1.234,3"],
    [12, 3, "12,000"],
    [1e21, 0, "1.000.000.000.000.000.000.000"],
    [NaN, 0, "0"],
    [Infinity, 2, "0"],
    [-Infinity, 0, "0"],
    [null, 0, "0"],
    [undefined, 0, "0"],
    ["abc", 0, "0"],
    ["1500", 0, "1.500"],
  ])("fmtNum(%s, %s) = %s", (v, d, want) => {
    expect(fmtNum(v, d)).toBe(want);
  });
});

describe("fmtRp", () => {
  test.each([
    [15000, "Rp 15.000"],
    [15000.5, "Rp 15.001"],
    [-7500, "Rp -7.500"],
    [NaN, "Rp 0"],
  ])("fmtRp(%s) = %s", (v, want) => {
    expect(fmtRp(v)).toBe(want);
  });
});

describe("clock and dates", () => {
  test("clock is zero-padded 24-hour local time", () => {
    expect(fmtClock(new Date(2026, 11, 14, 7, 5, 9))).toBe("07:05:09");
    expect(fmtClock(new Date(2026, 11, 14, 23, 59, 0))).toBe("23:59:00");
  });
  test.each([
    [new Date(2026, 11, 14), "Sen, 14 Des 2026"],
    [new Date(2025, 0, 5), "Min, 05 Jan 2025"],
    [new Date(2024, 7, 17), "Sab, 17 Agu 2024"],
    [new Date(2026, 4, 1), "Jum, 01 Mei 2026"],
  ])("header date of %s", (d, want) => {
    expect(fmtHeaderDate(d)).toBe(want);
  });
  test.each([
    ["2025-01-15T00:00:00+07:00", "2025-01-15", "00:00"],
    ["2025-01-15 13:45:10", "2025-01-15", "13:45"],
    ["", "", ""],
    [null, "", ""],
  ])("parts of %s", (s, d, t) => {
    expect(datePart(s)).toBe(d);
    expect(timePart(s)).toBe(t);
  });
});
