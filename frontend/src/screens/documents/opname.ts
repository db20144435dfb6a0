// Stock counts: the counted quantity as typed, and when it is worth sending.
import { readAmount } from "./rules";

export const SELESAI = "SELESAI";

export const LOKASI = [
  { value: "GUDANG", label: "Gudang" },
  { value: "TOKO", label: "Toko" },
  { value: "KASIR", label: "Kasir" },
] as const;

// The count to send when a "Fisik" field is left: the typed whole number (0 when empty), or null
// when it equals what the line already holds, so nothing is called.
export function countToSend(text: string, stokFisik: number): number | null {
  const n = readAmount(text);
  return n === stokFisik ? null : n;
}

export function footerText(status: string | undefined): string {
  return status === SELESAI ? "Sudah disetujui" : "Isi stok fisik, lalu Setujui";
}
