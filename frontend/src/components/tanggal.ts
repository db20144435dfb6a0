// Dates as people here write them, DD/MM/YYYY, whatever the browser's language: the text a date
// field shows while it is typed, and the date (YYYY-MM-DD) it stands for.

export const TANGGAL_PLACEHOLDER = "HH/BB/TTTT";

export type TanggalReading = { kind: "empty" } | { kind: "partial" } | { kind: "date"; iso: string } | { kind: "wrong"; text: string };

const pad = (n: number, w = 2) => String(n).padStart(w, "0");

// The local date of a moment as YYYY-MM-DD.
export function isoDate(d: Date): string {
  return `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

// n days after a YYYY-MM-DD date (calendar days, across months and years).
export function addDays(iso: string, n: number): string {
  const [y, m, d] = iso.split("-").map(Number);
  return isoDate(new Date(y ?? 1970, (m ?? 1) - 1, (d ?? 1) + n));
}

// YYYY-MM-DD as DD/MM/YYYY; anything else as it is.
export function tanggalText(iso: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : iso;
}

const SEPARATOR = /[/.\-\s]/;

// What the field shows for typed text: digits only, the slashes put in as the day and the month are
// complete ("3101" → "31/01"), a separator typed after one digit pads it ("1/" → "01/"), at most
// eight digits. While deleting, no slash is added at the end, so a slash can be deleted.
export function maskTanggal(raw: string, deleting = false): string {
  const parts = ["", "", ""];
  let at = 0;
  for (const ch of raw) {
    if (ch >= "0" && ch <= "9") {
      if (at < 2 && parts[at]!.length === 2) at++;
      if (parts[at]!.length < (at === 2 ? 4 : 2)) parts[at] += ch;
    } else if (SEPARATOR.test(ch) && at < 2 && parts[at] !== "") {
      if (parts[at]!.length === 1) parts[at] = "0" + parts[at];
      at++;
    }
  }
  const [d, m, y] = parts as [string, string, string];
  let text = d;
  if (at >= 1 || d.length === 2) text += "/" + m;
  if (at >= 2 || m.length === 2) text += "/" + y;
  if (deleting) text = text.replace(/\/+$/, "");
  return text;
}

// The date in a field's text. `min` (YYYY-MM-DD) is the earliest date allowed.
export function readTanggal(text: string, min?: string): TanggalReading {
  const t = text.trim();
  if (t === "") return { kind: "empty" };
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  if (!m) return { kind: "partial" };
  const [day, month, year] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const d = new Date(year, month - 1, day);
  if (year < 1900 || d.getFullYear() !== year || d.getMonth() !== month - 1 || d.getDate() !== day)
    return { kind: "wrong", text: `Tanggal ${t} tidak ada` };
  const iso = isoDate(d);
  if (min !== undefined && iso < min) return { kind: "wrong", text: `Tanggal tidak boleh sebelum ${tanggalText(min)}` };
  return { kind: "date", iso };
}

// The message a field shows in place: for a wrong date at once, for an unfinished one once the field
// is left.
export function tanggalMessage(r: TanggalReading, left: boolean): string {
  if (r.kind === "wrong") return r.text;
  if (r.kind === "partial" && left) return `Tanggal belum lengkap (${TANGGAL_PLACEHOLDER})`;
  return "";
}
