// The settings screens' rules that are not plain rendering: reading the PPN rate, the MySQL port,
// the sync status's "last sent" line, and which buttons may be pressed.

export const DEFAULT_RATE = 0.11;
export const DEFAULT_PORT = 3306;
// The sync status answers this time when nothing was ever sent.
export const NEVER_SENT = "1970-01-01 00:00:00";

export type RateReading =
  | { kind: "rate"; rate: number } // a number within 0..1
  | { kind: "fallback"; rate: number } // not a number at all: the default rate stands in
  | { kind: "refused"; text: string }; // a number outside 0..1

const DECIMAL = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)$/;

// Reads the rate field with a decimal point or a decimal comma ("0,1" is 0.1). Only text that is
// not a number at all falls back to the default; a number below 0 or above 1 is refused.
export function readRate(text: string): RateReading {
  const t = text.trim();
  if (!DECIMAL.test(t)) return { kind: "fallback", rate: DEFAULT_RATE };
  const rate = Number(t.replace(",", "."));
  if (rate < 0 || rate > 1) return { kind: "refused", text: `Tarif PPN harus antara 0 dan 1 (contoh 0.11), bukan ${t}.` };
  return { kind: "rate", rate: rate === 0 ? 0 : rate };
}

// The shop screen's message after its save went through.
export function shopSavedText(reading: RateReading | null, typed: string): string {
  if (reading?.kind === "fallback") return `Pengaturan toko disimpan. Tarif PPN "${typed.trim()}" bukan angka, jadi dipakai ${DEFAULT_RATE}.`;
  return "Pengaturan toko disimpan.";
}

// The port field holds digits only; empty or 0 means the MySQL default.
export function portDigits(text: string): string {
  return text.replace(/\D/g, "");
}

export function portOf(text: string): number {
  const n = Number(portDigits(text));
  return n > 0 ? n : DEFAULT_PORT;
}

// The "Terakhir terkirim" line shows only a real time.
export function lastSentShown(terakhirKirim: string | undefined): boolean {
  return !!terakhirKirim && terakhirKirim !== NEVER_SENT;
}

export type SyncAction = "save" | "test" | "sync";

// One action at a time; saving and testing need an address, sending needs a saved one.
export function syncButtons(busy: SyncAction | null, address: string, savedUrl: string | undefined): Record<SyncAction, boolean> {
  const free = busy === null;
  const typed = address.trim() !== "";
  return { save: free && typed, test: free && typed, sync: free && !!savedUrl };
}

// The connection panel's hint: "..." before the first answer, then whether the server answered.
export function connectionHint(serverVer: string | undefined): "..." | "terputus" | "aktif" {
  if (!serverVer) return "...";
  return serverVer === "tidak terhubung" ? "terputus" : "aktif";
}

// A status value as shown: "—" when missing.
export function shown(v: string | number | undefined | null): string {
  return v === undefined || v === null || v === "" ? "—" : String(v);
}

// The configuration file's path from the free-form configuration answer.
export function configFilePath(config: unknown): string {
  const p = (config as { path?: unknown } | null)?.path;
  return typeof p === "string" ? p : "";
}

// Where the receipt printer is, as the printer screen edits it, and the `printer_sambungan` text
// the program reads: a print queue of the system ("cups:QUEUE" on Linux, "windows:PRINTER" on
// Windows), a device (a path such as /dev/usb/lp0, D:\struk.prn or \\.\COM10, or a port such as
// COM3 or LPT1), or "host:port".
export type ConnectionKind = "" | "cups" | "windows" | "berkas" | "jaringan";
export type QueueKind = "cups" | "windows";
export interface Connection {
  kind: ConnectionKind;
  value: string;
}

const QUEUE_PREFIX: Record<QueueKind, string> = { cups: "cups:", windows: "windows:" };

function isDevice(t: string): boolean {
  return t.startsWith("/") || t.startsWith("\\\\") || /^[A-Za-z]:[\\/]/.test(t) || /^(COM|LPT)\d+$/i.test(t);
}

export function readConnection(text: string): Connection {
  const t = text.trim();
  if (t === "") return { kind: "", value: "" };
  for (const k of ["cups", "windows"] as const) if (t.startsWith(QUEUE_PREFIX[k])) return { kind: k, value: t.slice(QUEUE_PREFIX[k].length).trim() };
  if (isDevice(t)) return { kind: "berkas", value: t };
  return { kind: "jaringan", value: t };
}

export function connectionText(c: Connection): string {
  const v = c.value.trim();
  if (c.kind === "" || v === "") return "";
  return c.kind === "cups" || c.kind === "windows" ? QUEUE_PREFIX[c.kind] + v : v;
}
