// Small rules the master-data forms share: required fields and the display of fractions.
import { fmtNum } from "../../format";

// True when every text is filled in after trimming.
export function filledTrimmed(...texts: (string | null | undefined)[]): boolean {
  return texts.every((t) => (t ?? "").trim() !== "");
}

// True when every text is non-empty as it stands (blanks count as filled).
export function filled(...texts: (string | null | undefined)[]): boolean {
  return texts.every((t) => (t ?? "") !== "");
}

// A number with the decimals it needs (at most two), Indonesian style: 5 → "5", 2.5 → "2,5".
export function fmtDec(value: number): string {
  return fmtNum(value, 2).replace(/,?0+$/, "");
}
