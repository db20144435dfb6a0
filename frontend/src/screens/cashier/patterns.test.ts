import { describe, expect, test } from "vitest";
import { barPattern, qrisPattern, QRIS_SIZE } from "./patterns";

const rowText = (g: boolean[][], r: number) => (g[r] ?? []).map((d) => (d ? "#" : ".")).join("");

// Expected rows worked out separately from the sequence next = (prev × 1103515245 + 12345) mod 2^31
// (seed 1: 1103527590, 377401575, 662824084, …), dark when next / 2^31 > 0.52. Row 0 is the finder
// squares' top rings, the light margin cells at columns 7 and 17, and nine cells of the sequence.
describe("QRIS pattern", () => {
  test.each([
    {
      amount: 0, // seeds 1
      rows: {
        0: "#######." + "......###" + ".#######",
        8: "#...#........#..###.##.##",
        12: "..####...##.....##.#....#",
      },
    },
    {
      amount: 37000,
      rows: {
        0: "#######." + "#.#.##..." + ".#######",
        8: "###..#.###...#.....##..##",
        12: ".##.#.##.####.#..######.#",
      },
    },
  ])("amount $amount", ({ amount, rows }) => {
    const g = qrisPattern(amount);
    expect(g).toHaveLength(QRIS_SIZE);
    for (const row of g) expect(row).toHaveLength(QRIS_SIZE);
    for (const [r, want] of Object.entries(rows)) expect(rowText(g, Number(r)), `row ${r}`).toBe(want);
  });

  test("finder squares: ring, hollow ring, 3 × 3 centre and a light margin in three corners", () => {
    const g = qrisPattern(123456);
    const finder = ["#######", "#.....#", "#.###.#", "#.###.#", "#.###.#", "#.....#", "#######"];
    for (let r = 0; r < 7; r++) {
      expect(rowText(g, r).slice(0, 8)).toBe(finder[r] + ".");
      expect(rowText(g, r).slice(17)).toBe("." + finder[r]);
      expect(rowText(g, 18 + r).slice(0, 8)).toBe(finder[r] + ".");
    }
    expect(rowText(g, 7).slice(0, 8)).toBe("........");
    expect(rowText(g, 7).slice(17)).toBe("........");
    expect(rowText(g, 17).slice(0, 8)).toBe("........");
  });

  test("the same amount gives the same square, another amount another one", () => {
    expect(qrisPattern(37000)).toEqual(qrisPattern(37000));
    expect(qrisPattern(37000)).not.toEqual(qrisPattern(37001));
    expect(qrisPattern(0)).toEqual(qrisPattern(1));
  });
});

// Widths worked out from next = (prev × 9301 + 49297) mod 233280 with seed 7: 114404 (0.490 → 1),
// 130821 (0.561 → 3), 26938 (0.115 → 1), 56915 (0.244 → 1), …
describe("receipt bar pattern", () => {
  test("46 bars from seed 7: widths and the taller first, sixth, eleventh… bar", () => {
    const bars = barPattern();
    expect(bars.map((b) => b.width).join("")).toBe("1311131331133111313111331131133113113113111313");
    expect(bars.map((b, i) => [i, b.height]).filter(([, h]) => h === 36).map(([i]) => i)).toEqual([0, 5, 10, 15, 20, 25, 30, 35, 40, 45]);
    expect(bars.every((b) => b.height === 36 || b.height === 30)).toBe(true);
  });

  test("another seed gives its own sequence", () => {
    // seed 1: 58598 (0.251 → 1), 58598 × 9301 + 49297 mod 233280 = 127215 (0.545 → 3)
    expect(barPattern(2, 1).map((b) => b.width)).toEqual([1, 3]);
  });
});
