// Pure logic of the stock, purchase and stock-movement report screens: the page-side filters and the
// texts the tables show.
import type { LaporanPembelianRow } from "../../api";
import { filterRows } from "../../list";

export function filterByProduct<R extends { kode: string; nama: string }>(rows: R[] | null | undefined, q: string): R[] {
  return filterRows(rows, q, (r) => [r.nama, r.kode]);
}

export function filterPurchases(rows: LaporanPembelianRow[] | null | undefined, q: string): LaporanPembelianRow[] {
  return filterRows(rows, q, (r) => [r.no, r.supplierNama, r.supplierKode]);
}

// The supplier as the purchase report names it: the stored name, else the code, else "-".
export function supplierLabel(r: { supplierKode: string; supplierNama: string }): string {
  return r.supplierNama || r.supplierKode || "-";
}

// Colour of a stock status: red when out, amber when low, green otherwise.
export function statusTone(status: string): "red" | "amber" | "green" {
  if (status === "kosong") return "red";
  if (status === "menipis") return "amber";
  return "green";
}

// Opens or closes one purchase's detail line; several may be open.
export function toggleOpen(open: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(open);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}
