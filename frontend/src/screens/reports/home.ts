// What the home screen computes from the dashboard answer: card texts, the seven-day bar heights and
// the best-seller bar widths.
import { fmtNum, fmtRp } from "../../format";
import type { DashboardStats, GrafikPoint } from "../../api";
import { FLAT, NAV, type NavGroup } from "../../nav";

// Height of a day's bar in percent of the chart area: its share of the best day (at least 1), but
// never thinner than 3 % for a day with sales and 0.8 % for a day without.
export function barHeight(omzet: number, largest: number): number {
  if (!(omzet > 0)) return 0.8;
  return Math.max(3, (omzet / Math.max(largest, 1)) * 100);
}

export interface Bar extends GrafikPoint {
  height: number;
  today: boolean;
  tooltip: string;
}

// The chart's bars in order; the last one is today.
export function grafikBars(points: GrafikPoint[]): Bar[] {
  const largest = Math.max(1, ...points.map((p) => p.omzet));
  return points.map((p, i) => ({
    ...p,
    height: barHeight(p.omzet, largest),
    today: i === points.length - 1,
    tooltip: `${p.tanggal} · ${fmtRp(p.omzet)} · ${fmtNum(p.trx)} trx`,
  }));
}

// Width of a best seller's bar in percent: its revenue against the first (largest) row, at least 4 %.
export function topBarWidth(total: number, first: number): number {
  const pct = first > 0 ? (total / first) * 100 : 0;
  return Math.min(100, Math.max(4, Number.isFinite(pct) ? pct : 0));
}

export type CardKey = "omzet" | "rata" | "minggu" | "perhatian";

export interface Card {
  key: CardKey;
  label: string;
  value: string;
  caption: string;
  alert: boolean;
}

export const LOADING_VALUE = "—";
export const LOADING_CAPTION = "memuat...";

// The four cards' values and captions; while nothing is loaded they read "—" and "memuat...".
export function dashboardCards(s: DashboardStats | null): Card[] {
  const cards: Card[] = [
    { key: "omzet", label: "Omzet Hari Ini", value: fmtRp(s?.omzetHariIni), caption: `${fmtNum(s?.trxHariIni)} transaksi selesai`, alert: false },
    // What the drawer kept: the amounts tendered less the change given back.
    {
      key: "rata",
      label: "Rata-rata / Transaksi",
      value: fmtRp(s?.rataTrx),
      caption: `Uang masuk ${fmtRp((s?.masukHariIni ?? 0) - (s?.kembaliHariIni ?? 0))}`,
      alert: false,
    },
    { key: "minggu", label: "Omzet 7 Hari", value: fmtRp(s?.omzet7Hari), caption: `Rata ${fmtRp((s?.omzet7Hari ?? 0) / 7)} / hari`, alert: false },
    {
      key: "perhatian",
      label: "Perlu Perhatian",
      value: `${fmtNum(s?.stokMenipis)} produk`,
      caption: `${fmtNum(s?.totalProduk)} produk aktif · ${fmtNum(s?.holdAktif)} hold`,
      alert: (s?.stokMenipis ?? 0) > 0,
    },
  ];
  return s ? cards : cards.map((c) => ({ ...c, value: LOADING_VALUE, caption: LOADING_CAPTION }));
}

// The module tiles: every navigation group but the home one.
export function moduleGroups(): NavGroup[] {
  return NAV.filter((g) => g.label !== "Utama");
}

export function moduleHint(): string {
  return `${FLAT.length} menu terdaftar`;
}

// The footer's runtime label: the desktop window or a browser served by the program.
export function runtimeLabel(desktop: boolean): string {
  return desktop ? "Desktop" : "Mode browser";
}
