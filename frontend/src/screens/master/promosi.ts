// Promotions as the promotions screen shows and checks them.
import { fmtRp } from "../../format";
import { fmtDec } from "./forms";
import { isActive } from "../cashier/pricing";

export interface PromoLike {
  kode: string;
  nama: string;
  tipe: string;
  nilai: number;
  scope: string;
  produkKode: string;
  kategori: string;
  minTotal: number;
  dari: string;
  sampai: string;
  aktif: number;
}

export type PromoStatus = "aktif" | "terjadwal" | "berakhir" | "nonaktif";

// Where a promotion stands at `now`: switched off, running exactly when the cashier applies it, not
// begun yet, or over.
export function promoStatus(p: Pick<PromoLike, "aktif" | "dari" | "sampai">, now: string): PromoStatus {
  if (!p.aktif) return "nonaktif";
  if (isActive(p, now)) return "aktif";
  return p.dari && p.dari > now ? "terjadwal" : "berakhir";
}

export const STATUS_BADGE: Record<PromoStatus, { text: string; tone: "green" | "amber" | "muted" | "red" }> = {
  aktif: { text: "BERLAKU", tone: "green" },
  terjadwal: { text: "TERJADWAL", tone: "amber" },
  berakhir: { text: "BERAKHIR", tone: "muted" },
  nonaktif: { text: "NONAKTIF", tone: "red" },
};

// The value as the list shows it: a percentage, a rupiah amount, or the bare number for a type
// the cashier does not apply.
export function promoValueText(p: Pick<PromoLike, "tipe" | "nilai">): string {
  if (p.tipe === "PERSEN") return fmtDec(p.nilai) + "%";
  if (p.tipe === "NOMINAL") return fmtRp(p.nilai);
  return fmtDec(p.nilai);
}

// The validity window in words, to the minute.
export function windowText(p: Pick<PromoLike, "dari" | "sampai">): string {
  const d = p.dari.slice(0, 16);
  const s = p.sampai.slice(0, 16);
  if (d && s) return d + " s/d " + s;
  if (d) return "mulai " + d;
  if (s) return "sampai " + s;
  return "tanpa batas waktu";
}

// A window end as a datetime-local field holds it ("YYYY-MM-DDTHH:MM:SS"), and back.
export function toInputDateTime(s: string): string {
  return s ? s.replace(" ", "T") : "";
}

export function fromInputDateTime(v: string): string {
  if (!v) return "";
  const t = v.replace("T", " ");
  return t.length === 16 ? t + ":00" : t;
}

// The fields a promotion cannot be saved without: code and name, a value above 0 and, for a
// product promotion, the product.
export function promoReady(p: PromoLike): boolean {
  return p.kode.trim() !== "" && p.nama.trim() !== "" && p.nilai > 0 && (p.scope !== "PRODUK" || p.produkKode.trim() !== "");
}

// What is wrong with a filled-in promotion, or null: the program refuses to save the same, with
// the same words.
export function promoProblem(p: PromoLike): string | null {
  if (!(p.nilai >= 0)) return "nilai promosi tidak boleh negatif";
  if (p.tipe === "PERSEN" && p.nilai > 100) return "diskon persen tidak boleh lebih dari 100%";
  if (!(p.minTotal >= 0)) return "minimal belanja tidak boleh negatif";
  if (p.dari && p.sampai && p.sampai < p.dari) return "akhir berlaku tidak boleh sebelum mulai berlaku";
  return null;
}

// A new promotion: a percentage off the whole sale, switched on, without a window.
export function newPromo() {
  return {
    id: 0, kode: "", nama: "", tipe: "PERSEN", nilai: 0, scope: "TOTAL", produkKode: "", kategori: "", minTotal: 0,
    minQty: 0, levelId: null as number | null, dari: "", sampai: "", aktif: 1,
  };
}
