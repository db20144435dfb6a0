// Sales history: what the list, its summary strip and the detail dialog show of a sale.
import { docNumber, isCredit, isOverdue, sumOf, type Credit } from "./rules";

export interface SaleLike extends Credit {
  id?: string;
  no?: string;
  kasir?: string;
  metode?: string;
  total?: number;
  itemCount?: number;
  qty?: number;
}

export function saleFilterFields(r: SaleLike): (string | undefined)[] {
  return [docNumber(r), r.kasir, r.metode];
}

export function saleStrip(rows: readonly SaleLike[]) {
  return { jumlah: rows.length, omzet: sumOf(rows, (r) => r.total), sisa: sumOf(rows, (r) => r.sisa) };
}

// The "Item" column: the number of lines, else the summed quantity, else a dash.
export function saleItemText(r: SaleLike): string {
  if (r.itemCount) return String(r.itemCount);
  if (r.qty) return String(r.qty);
  return "—";
}

// The badge after a credit sale's method: "BON", or "BON LEWAT <due date>" once overdue; none for
// other sales.
export function bonBadge(r: SaleLike, today: string): { text: string; overdue: boolean } | null {
  if (!isCredit(r)) return null;
  const overdue = isOverdue(r, today);
  return { text: overdue ? `BON LEWAT ${r.jatuhTempo}` : "BON", overdue };
}

// The key the detail is asked for with: the sale's id, its number when the id is missing.
export function saleKey(r: SaleLike): string {
  return r.id || r.no || "";
}
