// Stock counts: what a "Fisik" field shows and sends, which lines changed much, and what the
// confirmation before approval says.
import { fmtNum, fmtRp } from "../../format";
import { readAmount } from "./rules";

export const SELESAI = "SELESAI";

export const LOKASI = [
  { value: "GUDANG", label: "Gudang" },
  { value: "TOKO", label: "Toko" },
  { value: "KASIR", label: "Kasir" },
] as const;

export interface CountLine {
  stokSistem: number;
  stokFisik: number;
  selisih: number;
  selisihNilai?: number;
}

// What a "Fisik" field shows: the count of a line whose count differs from the snapshot, and empty
// for a line not counted (a count equal to the snapshot changes nothing either); the field's
// placeholder then shows the system stock.
export function fisikText(it: CountLine): string {
  return it.selisih !== 0 ? String(it.stokFisik) : "";
}

// What leaving a "Fisik" field sends: the typed whole number; null when the field was emptied after
// a count, so the line is no longer counted and keeps its stock (0 must be typed to mean "none on
// the shelf"); undefined when nothing changes, so nothing is called.
export function countToSend(text: string, it: CountLine): number | null | undefined {
  if (text.trim() === "") return it.selisih !== 0 ? null : undefined;
  const n = readAmount(text);
  return n === it.stokFisik ? undefined : n;
}

// A line whose count moves its stock by more than half of it: worth a second look before approval.
export function bigChange(it: CountLine): boolean {
  return it.selisih !== 0 && Math.abs(it.selisih) > Math.abs(it.stokSistem) / 2;
}

export interface ApprovalSummary {
  lines: number; // lines whose stock changes
  nilai: number; // the value of all differences, at the purchase prices
  besar: number; // of them, lines that change by more than half their stock
}

export function approvalSummary(items: readonly CountLine[]): ApprovalSummary {
  const changed = items.filter((it) => it.selisih !== 0);
  return {
    lines: changed.length,
    nilai: changed.reduce((sum, it) => sum + (it.selisihNilai ?? 0), 0),
    besar: changed.filter(bigChange).length,
  };
}

// The question asked before a count is applied to the stock.
export function approvalMessage(s: ApprovalSummary): string {
  if (s.lines === 0) return "Tidak ada stok fisik yang berbeda dari stok sistem. Sesi ini hanya ditutup, stok tidak berubah.";
  let text = `${fmtNum(s.lines)} baris akan mengubah stok, dengan selisih nilai ${fmtRp(s.nilai)}.`;
  if (s.besar > 0) text += ` ${fmtNum(s.besar)} baris berubah lebih dari separuh stoknya (ditandai kuning): periksa lagi sebelum menerapkan.`;
  return text;
}

export function footerText(status: string | undefined): string {
  return status === SELESAI ? "Sudah disetujui" : "Isi stok fisik, lalu Setujui";
}
