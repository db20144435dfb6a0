// What number fields keep of typed text: digits only for whole numbers (prices, stock, points),
// digits and one decimal separator for fractions (percentages, multipliers).

export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, "");
}

// The number a digit-only field holds (0 when empty).
export function digitsValue(text: string): number {
  const d = digitsOnly(text);
  return d === "" ? 0 : Number(d);
}

// The text a number field shows: empty for 0.
export function numberText(value: number | null | undefined): string {
  return value ? String(value) : "";
}

// A comma is taken as the decimal separator, as people type it here; a second separator is dropped.
export function decimalOnly(text: string): string {
  const t = text.replace(/,/g, ".").replace(/[^0-9.]/g, "");
  const dot = t.indexOf(".");
  return dot < 0 ? t : t.slice(0, dot + 1) + t.slice(dot + 1).replace(/\./g, "");
}

export function decimalValue(text: string): number {
  const t = decimalOnly(text);
  const v = Number(t === "." ? "" : t);
  return Number.isFinite(v) ? v : 0;
}

// Why a number field did not keep all of what was typed, to show beside it; null when nothing was
// dropped but what people write inside a number anyway (blanks, and the "." or "," between groups
// of three digits or before the decimals).
export function refusalText(typed: string): string | null {
  if (typed.includes("-")) return "Tanpa tanda minus: isi angka 0 atau lebih";
  return /[^0-9.,\s]/.test(typed) ? "Hanya angka 0-9 yang bisa diisi" : null;
}
