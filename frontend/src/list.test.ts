import { expect, test } from "vitest";
import { filterRows } from "./list";

const rows = [
  { kode: "001234", nama: "Kopi Kapal Api", stok: 12 },
  { kode: "001235", nama: "Gula Pasir", stok: null },
  { kode: "SUP-01", nama: "KOPI LUWAK", stok: 0 },
];
const fields = (r: (typeof rows)[number]) => [r.kode, r.nama, r.stok];

test.each([
  ["", ["001234", "001235", "SUP-01"]],
  ["   ", ["001234", "001235", "SUP-01"]],
  ["kopi", ["001234", "SUP-01"]],
  ["KoPi", ["001234", "SUP-01"]],
  ["0012", ["001234", "001235"]],
  ["pasir", ["001235"]],
  ["null", []],
  ["zzz", []],
])("filter %j", (q, want) => {
  expect(filterRows(rows, q, fields).map((r) => r.kode)).toEqual(want);
});

test("null from the back end is an empty list", () => {
  expect(filterRows(null, "x", () => [])).toEqual([]);
  expect(filterRows(undefined, "", () => [])).toEqual([]);
});
