// Returns of either type: texts that depend on the type, the list's filter and sums, line values.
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
