// What the cashier typed or scanned into the scan field: a quantity prefix ("3*001234",
// "3 x 001234", "3X001234") and the code, or just the code.

export interface ScanEntry {
  qty: number;
  code: string;
}

const PREFIXED = /^(\d+)\s*[*xX]\s*(.*)$/s;

// null for a blank entry. A prefix of 0 still adds one unit.
export function parseScan(text: string): ScanEntry | null {
  const t = text.trim();
  if (t === "") return null;
  const m = PREFIXED.exec(t);
  const digits = m?.[1];
  const rest = m?.[2]?.trim();
  if (digits !== undefined && rest) return { qty: Math.max(1, Number(digits)), code: rest };
  return { qty: 1, code: t };
}

const QTY_PREFIX = /^\s*\d+\s*[*xX]\s*$/;

// A quantity typed ahead of a scan ("3*", "12 x "): the scanned code completes the entry.
export function isQtyPrefix(text: string): boolean {
  return QTY_PREFIX.test(text);
}
