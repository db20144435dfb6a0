// The settings of the till's devices, read and written in this one place: the barcode scanner's
// prefix and end key. They are rows of the shop's settings for now.
import { api } from "../../api";
import { DEFAULT_SETUP, SCAN_ENDS, type ScanEnd, type ScannerSetup } from "./scanner";

export const SCANNER_PREFIX_KEY = "scanner_awalan";
export const SCANNER_END_KEY = "scanner_akhiran";

// The stored texts as a setup; an empty or unknown end key is Enter.
export function scannerSetupOf(prefix: string, end: string): ScannerSetup {
  const e = end.trim().toUpperCase();
  return { prefix, end: SCAN_ENDS.find((x) => x === e) ?? DEFAULT_SETUP.end };
}

export async function loadScannerSetup(): Promise<ScannerSetup> {
  const [prefix, end] = await Promise.all([api.GetSetting(SCANNER_PREFIX_KEY), api.GetSetting(SCANNER_END_KEY)]);
  return scannerSetupOf(prefix, end);
}

export async function saveScannerSetup(s: ScannerSetup): Promise<void> {
  await api.SetSetting(SCANNER_PREFIX_KEY, s.prefix);
  await api.SetSetting(SCANNER_END_KEY, s.end);
}

export const SCAN_END_LABELS: Record<ScanEnd, string> = {
  ENTER: "Enter",
  TAB: "Tab",
  CRLF: "CR + LF (Enter lalu Ctrl+J)",
  TANPA: "Tanpa akhiran (jeda)",
};
