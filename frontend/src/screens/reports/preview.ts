// Pure logic of the report preview: what the letterhead, the columns and the footer of an A4 page
// show for a paginated report document.
import type { KopDok, PreviewLaporan } from "../../api";

// The line under the shop name: address, "Telp. …" and "NPWP …", the non-empty ones joined by a bar.
export function contactLine(k: KopDok): string {
  return [k.alamat, k.telp ? "Telp. " + k.telp : "", k.npwp ? "NPWP " + k.npwp : ""]
    .filter((p) => p !== "")
    .join("  |  ");
}

// Each column's share of the table width (after the number column) in percent; equal shares when
// the widths add up to nothing.
export function columnShares(lebar: number[], count: number): number[] {
  const w = Array.from({ length: count }, (_, i) => lebar[i] ?? 0);
  const sum = w.reduce((a, b) => a + b, 0);
  return w.map((x) => (sum > 0 ? (x / sum) * 100 : 100 / Math.max(1, count)));
}

// Numeric columns are right-aligned with tabular figures.
export function isNumericType(tipe: string | undefined): boolean {
  return tipe === "angka" || tipe === "rupiah" || tipe === "persen";
}

export function footerLeft(p: PreviewLaporan): string {
  return `${p.kop.nama} - ${p.periode}`;
}

export function footerRight(nomor: number, total: number): string {
  return `Halaman ${nomor} dari ${total}`;
}
