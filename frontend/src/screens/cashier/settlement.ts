// The payment dialog's rules: what the amount field starts with, when a payment may be confirmed,
// and what is sent as paid.

import { METODE_BAYAR, type CaraBayar, type MetodeBayar } from "../../api";
import { changeIsAbsurd } from "./limits";

export type Method = MetodeBayar;
export type Terms = CaraBayar;

export const METHODS: readonly Method[] = METODE_BAYAR;
export const QUICK_CASH: readonly number[] = [10000, 20000, 50000, 100000];
// An amount field takes no more digits than this (Rp 999 triliun).
export const MAX_AMOUNT_DIGITS = 15;

export interface Settlement {
  method: Method;
  terms: Terms;
  // What the cashier typed (cash received or the down payment); null while the field is empty.
  amount: number | null;
  // Due date of a credit sale, YYYY-MM-DD, or empty.
  dueDate: string;
  // The amount due after points redeemed.
  due: number;
  hasCustomer: boolean;
}

// The amount field after the method, the settlement or the amount due changed: empty for cash
// received in cash, 0 as a down payment, the amount due otherwise.
export function initialAmount(method: Method, terms: Terms, due: number): number | null {
  if (terms === "KREDIT") return 0;
  if (method === "TUNAI") return null;
  return due;
}

// Whether the amount field is shown: cash received, or a down payment.
export function typesAmount(method: Method, terms: Terms): boolean {
  return method === "TUNAI" || terms === "KREDIT";
}

// Cash received whose change the checkout refuses as a slip (or a barcode in the amount field).
export function implausibleCash(s: Settlement): boolean {
  if (s.terms === "KREDIT" || s.method !== "TUNAI") return false;
  return changeIsAbsurd(s.amount ?? 0, s.due);
}

export function canConfirm(s: Settlement): boolean {
  const amount = s.amount ?? 0;
  if (s.terms === "KREDIT") return s.hasCustomer && s.dueDate !== "" && amount >= 0 && amount <= s.due;
  return s.method !== "TUNAI" || (amount >= s.due && !implausibleCash(s));
}

// `bayar` of the sale: what was typed when it was typed, else the amount due (QRIS and debit take
// exactly the amount due).
export function paidAmount(s: Settlement): number {
  return typesAmount(s.method, s.terms) ? s.amount ?? 0 : s.due;
}

// Change for the customer (0 on credit), never below 0.
export function changeAmount(s: Settlement): number {
  return s.terms === "KREDIT" ? 0 : Math.max(0, paidAmount(s) - s.due);
}

// Digits typed into an amount field (the first MAX_AMOUNT_DIGITS of them); nothing typed is null.
export function digitsValue(text: string): number | null {
  const d = text.replace(/\D/g, "").slice(0, MAX_AMOUNT_DIGITS);
  return d === "" ? null : Number(d);
}

// A credit sale falls due this many days after the sale unless the setting says otherwise.
export const DUE_DAYS_KEY = "jatuh_tempo_hari";
const DEFAULT_DUE_DAYS = 30;

// The setting's text as a number of days; empty or not a whole number above 0 gives 30.
export function dueDaysOf(text: string): number {
  const t = text.trim();
  return /^\d+$/.test(t) && Number(t) > 0 ? Number(t) : DEFAULT_DUE_DAYS;
}
