// Returns of either type: texts that depend on the type, the list's filter and sums, line values,
// and the lines of the document a return names.
import type { ReturSisa } from "../../api";
import { fmtNum } from "../../format";
import type { SoldLine } from "./lines";
import { docNumber, sumOf } from "./rules";

export type ReturTipe = "PENJUALAN" | "PEMBELIAN";

export interface ReturLike {
  id?: string;
  no?: string;
  refId?: string;
  alasan?: string;
  total?: number;
}

export function returTexts(tipe: ReturTipe) {
  const sales = tipe === "PENJUALAN";
  return {
    title: sales ? "Retur Penjualan" : "Retur Pembelian",
    refLabel: sales ? "No. Struk" : "No. PO",
    refPlaceholder: sales ? "TRX-..." : "PB-...",
    empty: `Belum ada retur ${tipe.toLowerCase()}.`,
    // The heading of the document's lines and what a line not on it is called.
    docLines: sales ? "Item penjualan" : "Item pembelian",
    notOnDoc: sales ? "tidak ada di struk ini" : "tidak ada di PO ini",
  };
}

export function returFilterFields(r: ReturLike): (string | undefined)[] {
  return [docNumber(r), r.refId, r.alasan];
}

export function returStrip(rows: readonly ReturLike[]) {
  return { jumlah: rows.length, total: sumOf(rows, (r) => r.total) };
}

// A line's value in the detail: its total, or price × quantity when the total is missing.
export function returLineValue(l: { total?: number | null; harga?: number; qty?: number }): number {
  return typeof l.total === "number" ? l.total : (l.harga ?? 0) * (l.qty ?? 0);
}

// A sale number inside what a scanner typed into the reference field: the QR code at the foot of a
// printed receipt holds the sale id, which a scanner may send with a symbology prefix, blanks or a
// different letter case. Text without a whole sale number is kept as typed.
const SALE_NO = /TRX-\d{8}-\d{4,}/i;

export function saleRefFromScan(text: string): string {
  const m = SALE_NO.exec(text);
  return m ? m[0].toUpperCase() : text;
}

// The line of the named document that carries a product (letter case aside), if any.
export function docLineFor(doc: readonly ReturSisa[] | null | undefined, kode: string): ReturSisa | undefined {
  const k = kode.trim().toLowerCase();
  return k === "" ? undefined : (doc ?? []).find((d) => d.kode.toLowerCase() === k);
}

// A document's line as the return takes it over: all that may still come back, at its price.
export function takenFrom(d: ReturSisa): SoldLine {
  return { kode: d.kode, nama: d.nama, harga: d.harga, qty: d.sisa };
}

// A quantity as the returns show it: whole numbers plain, a fraction with at most three decimals.
export function qtyText(v: number): string {
  return Number.isInteger(v) ? fmtNum(v) : fmtNum(v, 3).replace(/,?0+$/, "");
}

// What the document's line says beside its "Ambil" button.
export function sisaText(d: ReturSisa): string {
  return d.diretur > 0 ? `sisa ${qtyText(d.sisa)} dari ${qtyText(d.qty)}` : `${qtyText(d.qty)} bisa diretur`;
}
