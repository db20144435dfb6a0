// Purchases: the list's badges and sums, the payables box and the order form's rules.
import { fmtRp } from "../../format";
import { docNumber, isCredit, isOverdue, paymentState, sumOf, type Credit } from "./rules";

export const DITERIMA = "DITERIMA";

export interface PurchaseLike extends Credit {
  id?: string;
  no?: string;
  supplierNama?: string;
  status?: string;
  total?: number;
}

export function purchaseFilterFields(r: PurchaseLike): (string | undefined)[] {
  return [docNumber(r), r.supplierNama, r.status];
}

export function purchaseStrip(rows: readonly PurchaseLike[]) {
  return { jumlah: rows.length, total: sumOf(rows, (r) => r.total), sisa: sumOf(rows, (r) => r.sisa) };
}

// The second status badge of a credit purchase ("KREDIT · SEBAGIAN"), red once overdue.
export function creditBadge(r: PurchaseLike, today: string): { text: string; overdue: boolean } | null {
  if (!isCredit(r)) return null;
  return { text: `KREDIT · ${paymentState(r)}`, overdue: isOverdue(r, today) };
}

// Goods can be received until they are.
export function canReceive(r: PurchaseLike): boolean {
  return r.status !== DITERIMA;
}

// A payable exists once a credit purchase has been received and until it is paid off.
export function showsPayables(r: PurchaseLike): boolean {
  return isCredit(r) && (r.sisa ?? 0) > 0 && r.status === DITERIMA;
}

// The banner after paying: the remaining debt the back end answered.
export function paidText(sisa: number): string {
  return sisa <= 0 ? "Hutang LUNAS." : "Dibayar. Sisa hutang: " + fmtRp(sisa);
}

export function receivedText(r: PurchaseLike): string {
  return `Diterima: ${docNumber(r)}. stok & mutasi dicatat, harga beli diperbarui.`;
}
