import { describe, expect, test } from "vitest";
import { MAKS_BARIS_KERANJANG } from "../../api";
import {
  addProduct, addRefusal, bumpQty, EMPTY_CART, qtyOf, removeLine, reprice, restore, select, setDisc, setQty, stockShort, TOO_MANY_LINES, TOO_MANY_UNITS, type Cart,
} from "./cart";

const P = (kode: string) => ({ kode, nama: `Produk ${kode}`, satuan: "Pcs" });
// A cart of lines given as [kode, harga, qty, disc].
function cartOf(...rows: [string, number, number, number?][]): Cart {
  let c = EMPTY_CART;
  for (const [kode, harga, qty, disc] of rows) {
    c = addProduct(c, P(kode), harga, qty);
    if (disc) c = setDisc(c, c.selected, String(disc));
  }
  return c;
}
const view = (c: Cart) => c.lines.map((l) => [l.kode, l.harga, l.qty, l.disc, l.total]);

describe("adding", () => {
  test("the same product twice is one line; its first price stays; it becomes the selection", () => {
    let c = addProduct(EMPTY_CART, P("A"), 5000, 1);
    c = addProduct(c, P("B"), 2000, 3);
    expect(c.selected).toBe(1);
    c = addProduct(c, P("A"), 5500, 2);
    expect(view(c)).toEqual([
      ["A", 5000, 3, 0, 15000],
      ["B", 2000, 3, 0, 6000],
    ]);
    expect(c.selected).toBe(0);
  });
});

describe("editing a line", () => {
  test.each([
    ["quantity 12", (c: Cart) => setQty(c, 0, "12"), [["A", 30000, 12, 0, 360000]]],
    ["quantity 0 gives 1", (c: Cart) => setQty(c, 0, "0"), [["A", 30000, 1, 0, 30000]]],
    ["empty quantity gives 1", (c: Cart) => setQty(c, 0, ""), [["A", 30000, 1, 0, 30000]]],
    ["discount 50000 on a line worth 30000 is 30000", (c: Cart) => setDisc(c, 0, "50000"), [["A", 30000, 1, 30000, 0]]],
    ["empty discount is 0", (c: Cart) => setDisc(setDisc(c, 0, "500"), 0, ""), [["A", 30000, 1, 0, 30000]]],
    ["+ adds one", (c: Cart) => bumpQty(c, 0, 1), [["A", 30000, 2, 0, 60000]]],
    ["− on quantity 1 removes the line", (c: Cart) => bumpQty(c, 0, -1), []],
    ["a row that does not exist changes nothing", (c: Cart) => setQty(bumpQty(c, 3, 1), 5, "9"), [["A", 30000, 1, 0, 30000]]],
  ])("%s", (_name, f, want) => {
    expect(view(f(cartOf(["A", 30000, 1])))).toEqual(want);
  });

  test("a smaller quantity keeps the stored discount and the line total stops at 0", () => {
    const c = setQty(cartOf(["A", 10000, 3, 25000]), 0, "2");
    expect(view(c)).toEqual([["A", 10000, 2, 25000, 0]]);
  });
});

describe("the cart's limits", () => {
  // A cart of MAKS_BARIS_KERANJANG lines, the last with 99 999 units.
  const full = () => {
    let c = EMPTY_CART;
    for (let i = 0; i < MAKS_BARIS_KERANJANG; i++) c = addProduct(c, P(`K${i}`), 1000, i === MAKS_BARIS_KERANJANG - 1 ? 99999 : 1);
    return c;
  };

  test.each<[string, (c: Cart) => Cart, string | null, string, number]>([
    ["one more unit of the last line reaches 100 000", (c) => c, null, `K${MAKS_BARIS_KERANJANG - 1}`, 1],
    ["a line beyond 1 000 is refused", (c) => c, TOO_MANY_LINES, "BARU", 1],
    ["100 001 units on a line are refused", (c) => c, TOO_MANY_UNITS, `K${MAKS_BARIS_KERANJANG - 1}`, 2],
    ["a scanned 3*… on a line near the limit is refused whole", (c) => c, TOO_MANY_UNITS, `K${MAKS_BARIS_KERANJANG - 1}`, 3],
    ["with a line removed a new one fits again", (c) => removeLine(c, 0), null, "BARU", 1],
  ])("%s", (_name, prepare, refusal, kode, n) => {
    const c = prepare(full());
    expect(addRefusal(c, kode, n)).toBe(refusal);
    const after = addProduct(c, P(kode), 1000, n);
    if (refusal) expect(after).toBe(c);
    else expect(after.lines.find((l) => l.kode === kode)?.qty).toBe((c.lines.find((l) => l.kode === kode)?.qty ?? 0) + n);
  });

  test.each([
    ["100000", 100000],
    ["100001", null],
    ["8998866200011", null],
    ["0", 1],
  ])("the quantity editor's %j is %s", (text, qty) => {
    expect(qtyOf(text)).toBe(qty);
    const c = setQty(cartOf(["A", 1000, 5]), 0, text);
    expect(c.lines[0]?.qty).toBe(qty ?? 5);
  });

  test("+ stops at 100 000", () => {
    const c = cartOf(["A", 1000, 100000]);
    expect(bumpQty(c, 0, 1)).toBe(c);
    expect(bumpQty(c, 0, -1).lines[0]?.qty).toBe(99999);
  });
});

describe("removing and selecting", () => {
  test.each([
    ["the middle row: the next one takes its place", 1, 1, ["A", "C"]],
    ["the last row: the selection moves up", 2, 1, ["A", "B"]],
    ["the first row", 0, 0, ["B", "C"]],
  ])("%s", (_name, i, sel, left) => {
    const c = removeLine(select(cartOf(["A", 1, 1], ["B", 1, 1], ["C", 1, 1]), i), i);
    expect(c.lines.map((l) => l.kode)).toEqual(left);
    expect(c.selected).toBe(sel);
  });

  test("the only row leaves an empty cart with selection 0; selection stays inside the cart", () => {
    expect(removeLine(cartOf(["A", 1, 1]), 0)).toEqual({ lines: [], selected: 0 });
    const c = cartOf(["A", 1, 1], ["B", 1, 1]);
    expect(select(c, 5).selected).toBe(1);
    expect(select(c, -1).selected).toBe(0);
  });
});

describe("re-pricing", () => {
  test("new prices above 0 replace the line's price; lines without an answer keep theirs", () => {
    const c = cartOf(["A", 10000, 2, 1000], ["B", 5000, 1], ["C", 3000, 1]);
    const got = reprice(c, new Map([["A", 9000], ["B", 0]]));
    expect(view(got)).toEqual([
      ["A", 9000, 2, 1000, 17000],
      ["B", 5000, 1, 0, 5000],
      ["C", 3000, 1, 0, 3000],
    ]);
  });

  test("a held cart comes back as it was held, selection on row 0", () => {
    const lines = cartOf(["A", 10000, 2, 1000], ["B", 5000, 1]).lines;
    expect(restore(lines)).toEqual({ lines, selected: 0 });
    expect(restore(null)).toEqual(EMPTY_CART);
  });
});

describe("stock", () => {
  test("lines above their product's known stock, in cart order; unknown stock and enough stock are left out", () => {
    const c = cartOf(["A", 1000, 5], ["B", 1000, 3], ["C", 1000, 7], ["D", 1000, 1]);
    expect(stockShort(c.lines, { A: 4, B: 3, C: 0, D: -2 })).toEqual([
      { kode: "A", nama: "Produk A", qty: 5, stok: 4 },
      { kode: "C", nama: "Produk C", qty: 7, stok: 0 },
      { kode: "D", nama: "Produk D", qty: 1, stok: -2 },
    ]);
  });
});
