// The lines of a new purchase order or return as the forms edit them, and what is sent of them.
import type { PurchaseItem, ReturItem } from "../../api";
import { digitsOnly, readAmount } from "./rules";

export interface DocLine {
  kode: string;
  nama: string;
  satuan?: string; // purchase orders only; returns carry no unit
  harga: number;
  qty: number;
  // Set on a line taken over from the sale a sales return refers to: which sale line it came
  // from and the quantity sold there, the most that can come back.
  asal?: string;
  maks?: number;
}

export function emptyPurchaseLine(): DocLine {
  return { kode: "", nama: "", satuan: "Pcs", harga: 0, qty: 1 };
}

export function emptyReturLine(): DocLine {
  return { kode: "", nama: "", harga: 0, qty: 1 };
}

// The text of a digits-only field: empty while the value is 0.
export function digitsText(v: number): string {
  return v ? String(v) : "";
}

// A digits-only field after a keystroke: what is kept of the text and the value it reads as.
export function typedDigits(text: string): { text: string; value: number } {
  const d = digitsOnly(text);
  return { text: d, value: readAmount(d) };
}

export function lineValue(l: Pick<DocLine, "harga" | "qty">): number {
  return (l.harga || 0) * (l.qty || 0);
}

// The quantity of a line after typing; a line taken over from a sale never goes above what was sold.
export function withQty(l: DocLine, text: string): DocLine {
  const { value } = typedDigits(text);
  return { ...l, qty: l.maks !== undefined && value > l.maks ? l.maks : value };
}

// Lines worth sending: a code (blanks do not count) and a quantity above 0.
export function filledLines(lines: readonly DocLine[]): DocLine[] {
  return lines.filter((l) => l.kode.trim() !== "" && l.qty > 0);
}

export function purchaseItems(lines: readonly DocLine[]): PurchaseItem[] {
  return filledLines(lines).map((l) => ({ kode: l.kode.trim(), nama: l.nama, satuan: l.satuan ?? "Pcs", harga: l.harga, qty: l.qty }));
}

// A return line's total is worked out again by the program; it travels as price × quantity.
export function returItems(lines: readonly DocLine[]): ReturItem[] {
  return filledLines(lines).map((l) => ({ kode: l.kode.trim(), nama: l.nama, harga: l.harga, qty: l.qty, total: lineValue(l) }));
}

// A chosen product fills the line's code, name and price (and unit, where the line has one, so
// that receiving the order keeps the product's own unit).
export function withProduct(l: DocLine, p: { kode: string; nama: string; satuan?: string }, harga: number): DocLine {
  const satuan = l.satuan === undefined ? undefined : p.satuan || l.satuan;
  return { ...l, kode: p.kode, nama: p.nama, harga, ...(satuan === undefined ? {} : { satuan }) };
}

// A line typed by hand: the text is its code; the name of an earlier pick, and the tie to a sold
// line, no longer apply.
export function withTypedCode(l: DocLine, text: string): DocLine {
  const typed: DocLine = { kode: text, nama: "", harga: l.harga, qty: l.qty };
  if (l.satuan !== undefined) typed.satuan = l.satuan;
  return typed;
}

export interface SoldLine {
  kode: string;
  nama: string;
  harga: number;
  qty: number;
}

// Takes one line of the referred sale into the return: into the first line still without a code,
// else as a new line; the whole sold quantity comes back unless lowered.
export function takeOver(lines: readonly DocLine[], asal: string, s: SoldLine): DocLine[] {
  const line: DocLine = { kode: s.kode, nama: s.nama, harga: s.harga, qty: s.qty, asal, maks: s.qty };
  const free = lines.findIndex((l) => l.kode.trim() === "");
  if (free < 0) return [...lines, line];
  return lines.map((l, i) => (i === free ? line : l));
}

export function isTaken(lines: readonly DocLine[], asal: string): boolean {
  return lines.some((l) => l.asal === asal);
}
