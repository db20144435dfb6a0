import { describe, expect, test } from "vitest";
import { barMarks, fmtRingkas, labelEvery, niceAxis, signedColumns } from "./charts";

describe("axis", () => {
  test.each([
    [0, [0, 0.25, 0.5, 0.75, 1]],
    [87_500, [0, 25_000, 50_000, 75_000, 100_000]],
    [100_000, [0, 25_000, 50_000, 75_000, 100_000]],
    [100_001, [0, 50_000, 100_000, 150_000, 200_000]],
    [3_400_000, [0, 1_000_000, 2_000_000, 3_000_000, 4_000_000]],
    [7_900_000, [0, 2_000_000, 4_000_000, 6_000_000, 8_000_000]],
  ])("max %d gives ticks %j", (max, want) => {
    expect(niceAxis(max)).toEqual(want);
  });
  test.each([
    [0, "0"],
    [950, "950"],
    [25_000, "25 rb"],
    [1_500_000, "1,5 jt"],
    [2_000_000, "2 jt"],
    [2_500_000_000, "2,5 M"],
    [-3_000_000, "-3 jt"],
  ])("short label of %d is %s", (v, want) => {
    expect(fmtRingkas(v)).toBe(want);
  });
});

describe("daily bars", () => {
  test("equal slots, bars 70 % of their slot, heights against the axis top", () => {
    const marks = barMarks(["a", "b", "c"], (d) => ({ a: 100, b: 50, c: 0 })[d] ?? 0, 150, 200, 100);
    expect(marks).toEqual([
      { item: "a", x: 7.5, y: 0, w: 35, h: 200 },
      { item: "b", x: 57.5, y: 100, w: 35, h: 100 },
      { item: "c", x: 107.5, y: 200, w: 35, h: 0 },
    ]);
  });
  test("a wide chart keeps bars at most 48 wide and a tiny day stays visible", () => {
    const marks = barMarks([1, 1_000_000], (v) => v, 1000, 200, 1_000_000);
    expect(marks.map((m) => [m.w, m.h])).toEqual([
      [48, 1],
      [48, 200],
    ]);
    expect(barMarks([], (v: number) => v, 1000, 200, 1)).toEqual([]);
  });
  test.each([
    [7, 10, [0, 1, 2, 3, 4, 5, 6]],
    [30, 6, [0, 5, 10, 15, 20, 25, 29]],
    [31, 6, [0, 6, 12, 18, 24, 30]],
  ])("%d slots with room for %d labels", (n, room, want) => {
    const show = labelEvery(n, room);
    expect(Array.from({ length: n }, (_, i) => i).filter(show)).toEqual(want);
  });
});

describe("profit columns", () => {
  test("all positive: zero line at the bottom, heights against the largest", () => {
    const { zero, cols } = signedColumns([{ label: "Omzet", value: 1000 }, { label: "HPP", value: 600 }, { label: "Laba Kotor", value: 400 }], 100);
    expect(zero).toBe(100);
    expect(cols.map((c) => [c.y, c.h, c.negative])).toEqual([[0, 100, false], [40, 60, false], [60, 40, false]]);
  });
  test("a loss hangs below the zero line", () => {
    const { zero, cols } = signedColumns([{ label: "Omzet", value: 300 }, { label: "HPP", value: 400 }, { label: "Laba Kotor", value: -100 }], 100);
    expect(zero).toBe(80);
    expect(cols[2]).toMatchObject({ y: 80, h: 20, negative: true });
  });
  test("nothing sold: every column flat on the bottom line", () => {
    const { zero, cols } = signedColumns([{ label: "Omzet", value: 0 }, { label: "HPP", value: 0 }], 100);
    expect(zero).toBe(100);
    expect(cols.map((c) => c.h)).toEqual([0, 0]);
  });
});
