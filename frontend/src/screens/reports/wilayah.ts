// Pure logic of the regional analysis: level choices, row count, empty texts, the note about
// customers without a region and the share bars.
import type { AnalisaWilayah, WilayahStat } from "../../api";
import { fmtRp } from "../../format";
import { pctLocal } from "./period";

export const DEFAULT_LEVEL = 2;

// "Tingkat: " + the level's name without its leading "Wilayah ".
export const LEVEL_OPTIONS = [1, 2, 3].map((level) => ({
  level,
  label: "Tingkat: " + `Wilayah Tingkat ${level}`.replace(/^Wilayah /, ""),
}));

// Region rows plus the row of customers without a region.
export function rowCount(a: AnalisaWilayah | undefined): number {
  if (!a) return 0;
  return a.baris.length + (a.tanpaWilayah ? 1 : 0);
}

export function emptyText(dari: string, sampai: string): string {
  return dari === "" && sampai === ""
    ? "Belum ada penjualan pada periode ini."
    : "Belum ada penjualan pada periode tersebut.";
}

export function tanpaWilayahNote(t: WilayahStat): string {
  return (
    `Ada ${t.jumlahPelanggan} pelanggan tanpa wilayah dengan omzet ${fmtRp(t.omzet)}. ` +
    "Lengkapi di Master Data › Pelanggan supaya masuk hitungan per wilayah."
  );
}

export interface Share {
  nama: string;
  omzet: number;
  pct: number; // share of the total revenue, 0 to 100
  width: number; // bar width in percent of the track
  text: string;
  tanpa: boolean;
}

// Each row's share of the total revenue (the extra row last). A share too small to see still gets
// a sliver so the row does not look empty; rows without revenue get no bar.
export function shares(a: AnalisaWilayah | undefined): Share[] {
  if (!a) return [];
  const rows = [...a.baris.map((w) => ({ w, tanpa: false })), ...(a.tanpaWilayah ? [{ w: a.tanpaWilayah, tanpa: true }] : [])];
  const total = a.totalOmzet;
  return rows.map(({ w, tanpa }) => {
    const pct = total > 0 && w.omzet > 0 ? Math.min(100, (w.omzet / total) * 100) : 0;
    return { nama: w.nama, omzet: w.omzet, pct, width: pct > 0 ? Math.max(0.5, pct) : 0, text: pctLocal(pct), tanpa };
  });
}
