// Rules shared by the document screens (sales history, purchases, returns, stock counts, stock
// ledger): payment kind, overdue, payment state, typed amounts and the summary strips.
import type { CaraBayar } from "../../api";
import { fmtNum } from "../../format";

export const TUNAI: CaraBayar = "TUNAI";
export const KREDIT: CaraBayar = "KREDIT";

// The note recorded when "Lunasi" is pressed without one.
export const CATATAN_PELUNASAN = "Pelunasan";

export interface Credit {
  caraBayar?: string | null;
  sisa?: number | null;
  dibayar?: number | null;
  jatuhTempo?: string | null;
}

// A document without a payment kind was paid in cash.
export function caraBayarOf(r: { caraBayar?: string | null }): string {
  return r.caraBayar ? r.caraBayar : TUNAI;
}

export function isCredit(r: { caraBayar?: string | null }): boolean {
  return caraBayarOf(r) === KREDIT;
}

const pad2 = (n: number) => String(n).padStart(2, "0");

// Today's local date as "YYYY-MM-DD".
export function todayText(now: Date = new Date()): string {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

// A credit document is overdue while something is still owed and its due date (compared as text)
// lies before today.
export function isOverdue(r: Credit, today: string): boolean {
  return isCredit(r) && (r.sisa ?? 0) > 0 && !!r.jatuhTempo && r.jatuhTempo < today;
}

export type PaymentState = "LUNAS" | "SEBAGIAN" | "BELUM";

// How far a credit purchase has been paid.
export function paymentState(r: Credit): PaymentState {
  if ((r.sisa ?? 0) <= 0) return "LUNAS";
  if ((r.dibayar ?? 0) > 0) return "SEBAGIAN";
  return "BELUM";
}

// Only the digits of a typed text ("50.000" → "50000").
export function digitsOnly(text: string): string {
  return text.replace(/\D+/g, "");
}

// An amount typed into a payment box: its digits as a number; an empty or digit-less text is 0.
export function readAmount(text: string): number {
  const d = digitsOnly(text);
  return d === "" ? 0 : Number(d);
}

// The sum of one numeric field over the rows shown; missing values count as 0.
export function sumOf<R>(rows: readonly R[], field: (row: R) => number | null | undefined): number {
  let s = 0;
  for (const r of rows) {
    const v = field(r);
    if (typeof v === "number" && Number.isFinite(v)) s += v;
  }
  return s;
}

// A document's number as shown: `no`, else `id`.
export function docNumber(r: { no?: string | null; id?: string | null }): string {
  return r.no || r.id || "";
}

// A signed quantity: "+" before a positive value.
export function signed(v: number | null | undefined, decimals = 0): string {
  const text = fmtNum(v, decimals);
  return (v ?? 0) > 0 && text !== "0" ? "+" + text : text;
}

// The colour class of a signed quantity; zero takes `zero`.
export function signTone(v: number | null | undefined, zero: "" | "danger" = ""): "" | "ok" | "danger" {
  const n = v ?? 0;
  if (n > 0) return "ok";
  if (n < 0) return "danger";
  return zero;
}

// "HH:MM:SS" of either "YYYY-MM-DD HH:MM:SS" or RFC 3339 text.
export function clockPart(s: string | null | undefined): string {
  return (s ?? "").slice(11, 19);
}

// What a payment box pays: "Lunasi" the whole remainder with the typed note or "Pelunasan", the
// other button the typed amount with the typed note.
export function payment(kind: "lunasi" | "nominal", sisa: number, amountText: string, note: string): { jumlah: number; catatan: string } {
  if (kind === "lunasi") return { jumlah: sisa, catatan: note.trim() === "" ? CATATAN_PELUNASAN : note };
  return { jumlah: readAmount(amountText), catatan: note };
}
