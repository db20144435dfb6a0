// The cart of the cashier screen: lines in order of first addition, at most one per product code,
// and the selected row the keys act on. Every change gives a new cart (the screen keeps it in state
// and changes it through functional updates, so answers arriving in any order never lose a line).
import { MAKS_BARIS_KERANJANG, MAKS_QTY_BARIS, type CartItem } from "../../api";
import { fmtNum } from "../../format";
import { lineTotal } from "./pricing";

// The most a cart takes, as the checkout does: lines per sale, units per line.
export const TOO_MANY_LINES = `Keranjang penuh: paling banyak ${fmtNum(MAKS_BARIS_KERANJANG)} baris per transaksi`;
export const TOO_MANY_UNITS = `Jumlah per baris paling banyak ${fmtNum(MAKS_QTY_BARIS)}`;

export type CartLine = CartItem;

export interface Cart {
  lines: CartLine[];
  selected: number;
}

export const EMPTY_CART: Cart = { lines: [], selected: 0 };

export interface ProductLike {
  kode: string;
  nama: string;
  satuan: string;
}

function withTotal(l: CartLine): CartLine {
  return { ...l, total: lineTotal(l.harga, l.qty, l.disc) };
}

// The selection kept on a row of the cart (0 when empty).
function within(selected: number, length: number): number {
  return Math.max(0, Math.min(selected, length - 1));
}

// Why n more units of a product cannot go into the cart, or null when they can.
export function addRefusal(cart: Cart, kode: string, n: number): string | null {
  const cur = cart.lines.find((l) => l.kode === kode);
  if (!cur && cart.lines.length >= MAKS_BARIS_KERANJANG) return TOO_MANY_LINES;
  if ((cur?.qty ?? 0) + n > MAKS_QTY_BARIS) return TOO_MANY_UNITS;
  return null;
}

// n units of a product at `harga`: the existing line grows (its price stays), or a new line is
// appended; either way it becomes the selected row. Units beyond the cart's limits leave it as it
// was.
export function addProduct(cart: Cart, p: ProductLike, harga: number, n: number): Cart {
  if (addRefusal(cart, p.kode, n) !== null) return cart;
  const i = cart.lines.findIndex((l) => l.kode === p.kode);
  const cur = cart.lines[i];
  if (cur) {
    const lines = cart.lines.slice();
    lines[i] = withTotal({ ...cur, qty: cur.qty + n });
    return { lines, selected: i };
  }
  const line = withTotal({ kode: p.kode, nama: p.nama, satuan: p.satuan, harga, qty: n, disc: 0, total: 0 });
  return { lines: [...cart.lines, line], selected: cart.lines.length };
}

function change(cart: Cart, i: number, f: (l: CartLine) => CartLine): Cart {
  const cur = cart.lines[i];
  if (!cur) return cart;
  const lines = cart.lines.slice();
  lines[i] = withTotal(f(cur));
  return { ...cart, lines };
}

// The quantity editor's text as a quantity: digits only; 0 or nothing gives 1; null above the
// limit.
export function qtyOf(text: string): number | null {
  const n = Number(text.replace(/\D/g, "") || "0");
  if (n > MAKS_QTY_BARIS) return null;
  return n >= 1 ? n : 1;
}

// The quantity editor's commit. A stored discount stays (the pricing takes at most the line's worth
// of it); a quantity above the limit changes nothing.
export function setQty(cart: Cart, i: number, text: string): Cart {
  const n = qtyOf(text);
  return n === null ? cart : change(cart, i, (l) => ({ ...l, qty: n }));
}

// The discount editor's commit: rupiah for the whole line, never more than the line's worth.
export function setDisc(cart: Cart, i: number, text: string): Cart {
  const v = Number(text.replace(/\D/g, "") || "0");
  return change(cart, i, (l) => ({ ...l, disc: Math.min(v, l.harga * l.qty) }));
}

export function removeLine(cart: Cart, i: number): Cart {
  if (i < 0 || i >= cart.lines.length) return cart;
  const lines = cart.lines.filter((_, k) => k !== i);
  return { lines, selected: within(i, lines.length) };
}

// + and −: one unit more or less; a line that reaches 0 goes; none beyond the limit.
export function bumpQty(cart: Cart, i: number, by: 1 | -1): Cart {
  const l = cart.lines[i];
  if (!l || l.qty + by > MAKS_QTY_BARIS) return cart;
  if (l.qty + by <= 0) return removeLine(cart, i);
  return change(cart, i, (x) => ({ ...x, qty: x.qty + by }));
}

export function select(cart: Cart, i: number): Cart {
  return { ...cart, selected: within(i, cart.lines.length) };
}

// New prices by product code, as re-pricing for another price level gathered them; lines without
// a new price (added meanwhile, or whose answer was not above 0) keep theirs.
export function reprice(cart: Cart, prices: ReadonlyMap<string, number>): Cart {
  const lines = cart.lines.map((l) => {
    const h = prices.get(l.kode);
    return h !== undefined && h > 0 ? withTotal({ ...l, harga: h }) : l;
  });
  return { ...cart, lines };
}

// A cart restored from a held transaction: its lines as they were held (none when missing), row 0
// selected.
export function restore(lines: readonly CartLine[] | null | undefined): Cart {
  return { lines: (lines ?? []).slice(), selected: 0 };
}

export function totalQty(lines: readonly CartLine[]): number {
  return lines.reduce((s, l) => s + l.qty, 0);
}

// A line sold beyond the stock the program knows of for its product.
export interface StockShort {
  kode: string;
  nama: string;
  qty: number;
  stok: number;
}

// The lines whose quantity is above their product's stock, as known when the product was added
// (products whose stock is unknown are left out). Selling them stays allowed: a shop's counts are
// often behind.
export function stockShort(lines: readonly CartLine[], stock: Readonly<Record<string, number>>): StockShort[] {
  return lines.flatMap((l) => {
    const stok = stock[l.kode];
    return stok !== undefined && l.qty > stok ? [{ kode: l.kode, nama: l.nama, qty: l.qty, stok }] : [];
  });
}
