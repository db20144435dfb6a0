import { describe, expect, test } from "vitest";
import {
  customerRegionText, filterEntries, groupByLevel, levelExample, levelName, newRegion, parentChoices, pickerEmptyText,
  pickerEntries, pickerPlacement,
} from "./wilayah";

const r = (id: number, kode: string, nama: string, level: number, parentNama = "") => ({ id, kode, nama, level, parentNama });

// In the order the back end lists them: level, parent name, name.
const regions = [
  r(1, "WILJABAR", "Jawa Barat", 1),
  r(2, "WILJATENG", "Jawa Tengah", 1),
  r(3, "WILBEKASI", "Kota Bekasi", 2, "Jawa Barat"),
  r(4, "WILBOGOR", "bogor", 2, "Jawa Barat"),
  r(5, "WILSEMARANG", "Semarang", 2, "Jawa Tengah"),
  r(6, "WILRT03", "RT 03", 3, "Kota Bekasi"),
  r(7, "WILDESA", "Ándir", 2),
];

describe("region picker entries", () => {
  test("sorted by level then by name in locale order, a parent's name before a child's", () => {
    expect(pickerEntries(regions).map((e) => e.label)).toEqual([
      "Jawa Barat",
      "Jawa Tengah",
      "Ándir",
      "Jawa Barat > bogor",
      "Jawa Barat > Kota Bekasi",
      "Jawa Tengah > Semarang",
      "Kota Bekasi > RT 03",
    ]);
  });

  test.each([
    ["", 7],
    ["barat", 3],
    ["BARAT > KOTA", 1],
    ["wilrt", 1],
    ["  semarang ", 1],
    ["xyz", 0],
  ])("typing %j keeps %i entries (label or code, any case)", (text, n) => {
    const shown = filterEntries(pickerEntries(regions), text);
    expect(shown).toHaveLength(n);
    for (const e of shown) expect((e.label + " " + e.region.kode).toLowerCase()).toContain(text.trim().toLowerCase());
  });

  test("the empty text tells no regions at all from no match", () => {
    expect(pickerEmptyText(0)).toBe("Belum ada wilayah. Tambah dulu di Master Data > Wilayah.");
    expect(pickerEmptyText(3)).toBe("Tidak ada wilayah yang cocok.");
    expect(pickerEntries(null)).toEqual([]);
  });
});

describe("region picker placement", () => {
  const field = (top: number) => ({ left: 40, top, bottom: top + 32, width: 300 });
  test.each([
    // window height, field top → opens up, top, height
    [768, 100, false, 138, 240], // plenty below: 6 px under the field, full height
    [768, 420, false, 458, 240], // 316 px below: still below
    [768, 560, true, 314, 240], // 176 px below, 560 above: 6 px over the field
    [768, 600, true, 354, 240],
    [400, 200, true, 6, 188], // 168 below, 200 above: above, room 200 − 12 = 188
    [300, 100, false, 138, 156], // 168 below, 100 above: stays below, room 168 − 12
    [250, 80, false, 118, 126], // 138 below: height kept at no less than 120 → 126
    [200, 60, false, 98, 120], // 108 below, 60 above: below, clamped up to 120
    [768, 736, true, 490, 240], // at the very bottom
  ])("window %i, field at %i: up=%s top=%i height=%i", (vh, top, up, wantTop, wantHeight) => {
    const p = pickerPlacement(field(top), vh);
    expect(p).toEqual({ left: 40, width: 300, up, top: wantTop, height: wantHeight });
  });

  test("opening up ends 6 px above the field; opening down starts 6 px below it", () => {
    const up = pickerPlacement(field(600), 768);
    expect(up.top + up.height).toBe(600 - 6);
    const down = pickerPlacement(field(100), 768);
    expect(down.top).toBe(132 + 6);
  });
});

describe("regions screen", () => {
  test.each([
    ["", 0, [[1, 2], [2, 4], [3, 1]]],
    ["", 2, [[2, 4]]],
    ["jawa", 0, [[1, 2]]],
    ["WILRT", 0, [[3, 1]]],
    ["bekasi", 3, []],
    ["bekasi", 2, [[2, 1]]],
  ])("text %j, level %i: groups [level, rows]", (text, level, want) => {
    const groups = groupByLevel(regions, text, level);
    expect(groups.map((g) => [g.level, g.rows.length])).toEqual(want);
    for (const g of groups) expect(g.heading).toBe(`WILAYAH TINGKAT ${g.level}`);
  });

  test("each group keeps the order received", () => {
    expect(groupByLevel(regions, "", 0)[1]?.rows.map((x) => x.id)).toEqual([3, 4, 5, 7]);
  });

  test.each([
    [1, []],
    [2, [1, 2]],
    [3, [3, 4, 5, 7]],
  ])("a level-%i region may hang under %j", (level, ids) => {
    expect(parentChoices(regions, level).map((x) => x.id)).toEqual(ids);
  });

  test.each([
    [0, 2],
    [1, 1],
    [3, 3],
  ])("selector %i gives a new region of level %i without parent", (sel, level) => {
    expect(newRegion(sel)).toMatchObject({ level, parentId: 0, kode: "", nama: "" });
  });

  test.each([
    [1, "Wilayah Tingkat 1", "mis. Jawa Barat, atau Desa Sukamaju"],
    [2, "Wilayah Tingkat 2", "mis. Kota Bekasi, atau Dusun 04"],
    [3, "Wilayah Tingkat 3", "mis. Kecamatan Bintaro, atau RT 03"],
    [4, "Wilayah Tingkat 4", ""],
  ])("level %i is %j", (level, name, example) => {
    expect(levelName(level)).toBe(name);
    expect(levelExample(level)).toBe(example);
  });

  test.each([
    [{ wilayahNama: "Kota Bekasi", wilayahLabel: "Jawa Barat" }, "Jawa Barat › Kota Bekasi"],
    [{ wilayahNama: "Jawa Barat", wilayahLabel: "" }, "Jawa Barat"],
    [{ wilayahNama: "", wilayahLabel: "" }, ""],
  ])("customer region %j reads %j", (c, want) => {
    expect(customerRegionText(c)).toBe(want);
  });
});
