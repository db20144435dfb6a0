import { describe, expect, test } from "vitest";
import { isPeriodKind, monthToDate, pctLocal, perTrx } from "./period";

describe("margin texts", () => {
  test.each([
    // value, one decimal (cards, the regional analysis), two decimals (the profit breakdown)
    [12.36, "12,4%", "12,36%"],
    [12.34, "12,3%", "12,34%"],
    [0, "0,0%", "0,00%"],
    [100, "100,0%", "100,00%"],
    [-5.56, "-5,6%", "-5,56%"],
    [1234.5, "1.234,5%", "1.234,50%"],
    [NaN, "0%", "0%"], // not a number shows 0 in the number format
  ])("%d → %s / %s", (v, one, two) => {
    expect(pctLocal(v)).toBe(one);
    expect(pctLocal(v, 2)).toBe(two);
  });
});

describe("purchase and stock-movement default dates", () => {
  test.each([
    [new Date(2026, 11, 16, 9, 30), "2026-12-01", "2026-12-16"],
    [new Date(2026, 11, 1, 0, 5), "2026-12-01", "2026-12-01"], // on the 1st the period is that one day
    [new Date(2027, 0, 1, 23, 59), "2027-01-01", "2027-01-01"],
    [new Date(2024, 1, 29, 12), "2024-02-01", "2024-02-29"],
    [new Date(2026, 8, 30, 23, 59, 59), "2026-09-01", "2026-09-30"],
  ])("%s opens on %s to %s", (now, dari, sampai) => {
    expect(monthToDate(now)).toEqual({ dari, sampai });
  });
});

describe("period kinds and averages", () => {
  test.each([
    ["laporan-penjualan", true],
    ["terlaris", true],
    ["laba-rugi", true],
    ["analisa-wilayah", false],
    ["toString", false],
  ])("%s is a period kind: %s", (view, want) => {
    expect(isPeriodKind(view)).toBe(want);
  });
  test.each([
    [300_000, 4, 75_000],
    [0, 0, 0],
    [50_000, 0, 0],
  ])("omzet %d over %d sales is %d per sale", (omzet, trx, want) => {
    expect(perTrx(omzet, trx)).toBe(want);
  });
});
