import { describe, expect, test } from "vitest";
import { customerLevelOption, levelPriceRows, priceLevelName } from "./levels";
import { nextOrder, pinDots, stockLow } from "./records";

const levels = [
  { id: 1, kode: "ECERAN", nama: "Eceran", urutan: 1, aktif: 1 },
  { id: 2, kode: "GROSIR", nama: "Grosir", urutan: 2, aktif: 1 },
  { id: 7, kode: "GOLD", nama: "Gold", urutan: 3, aktif: 0 },
];

describe("prices per level", () => {
  test("one row per level in the levels' order, with the product's price where it has one", () => {
    const rows = levelPriceRows(levels, [
      { levelKode: "GOLD", harga: 9000 },
      { levelKode: "GROSIR", harga: 0 },
    ]);
    expect(rows.map((r) => [r.level.kode, r.harga])).toEqual([
      ["ECERAN", null],
      ["GROSIR", 0],
      ["GOLD", 9000],
    ]);
  });

  test("null lists from the back end give no rows or no prices", () => {
    expect(levelPriceRows(null, [{ levelKode: "GOLD", harga: 1 }])).toEqual([]);
    expect(levelPriceRows(levels, null).every((r) => r.harga === null)).toBe(true);
  });

  test.each([
    [2, "Grosir"],
    [null, "—"],
    [99, "#99"],
  ])("price level id %j is named %j", (id, want) => {
    expect(priceLevelName(levels, id)).toBe(want);
  });
});

test.each([
  [{ nama: "Member", diskonPersen: 2.5, minPoin: 1000 }, "Member — diskon 2,5% · min 1.000 poin"],
  [{ nama: "Reguler", diskonPersen: 0, minPoin: 0 }, "Reguler — diskon 0% · min 0 poin"],
])("customer level %j is offered as %j", (l, want) => {
  expect(customerLevelOption(l)).toBe(want);
});

test.each([
  [[], 1],
  [null, 1],
  [[{ urutan: 3 }, { urutan: 1 }], 4],
])("after levels %j the next order is %i", (rows, want) => {
  expect(nextOrder(rows)).toBe(want);
});

test.each([
  ["••••••", "••••••"],
  ["", "—"],
  [null, "—"],
])("PIN %j shows %j", (pin, want) => {
  expect(pinDots(pin)).toBe(want);
});

test.each([
  [{ stok: 10, stokMin: 10 }, true],
  [{ stok: 11, stokMin: 10 }, false],
  [{ stok: -1, stokMin: 0 }, true],
])("stock %j is low: %s", (p, want) => {
  expect(stockLow(p)).toBe(want);
});
