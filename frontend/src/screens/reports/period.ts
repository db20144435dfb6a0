// Pure logic of the period report screens: the three kinds of the sales / best-seller / profit
// screen, margin texts, averages and the default dates of the purchase and stock-movement reports.
import { fmtNum } from "../../format";

export type PeriodKind = "laporan-penjualan" | "terlaris" | "laba-rugi";

export const PERIOD_TITLES: Record<PeriodKind, string> = {
  "laporan-penjualan": "Laporan Penjualan",
  terlaris: "Produk Terlaris",
  "laba-rugi": "Laba Rugi",
};

export function isPeriodKind(view: string): view is PeriodKind {
  return Object.keys(PERIOD_TITLES).includes(view);
}

// A percentage in the number format ("12,4%"), as every screen and document shows one.
export function pctLocal(value: number, decimals = 1): string {
  return fmtNum(value, decimals) + "%";
}

// Revenue per sale; 0 without sales.
export function perTrx(omzet: number, trx: number): number {
  return trx > 0 ? omzet / trx : 0;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

// A local date as YYYY-MM-DD (what a date field holds).
export function isoDate(d: Date): string {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

// The purchase and stock-movement reports open on the current month up to today (local dates).
export function monthToDate(now: Date): { dari: string; sampai: string } {
  return { dari: isoDate(new Date(now.getFullYear(), now.getMonth(), 1)), sampai: isoDate(now) };
}
