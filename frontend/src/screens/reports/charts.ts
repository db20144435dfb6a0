// Geometry of the report charts (drawn as SVG by the screens): a value axis with round steps, the
// daily revenue bars of the sales report and the revenue / cost / gross-profit columns.
import { fmtNum } from "../../format";

// Short number for axis labels: "1,5 jt", "2,5 M", else the whole number.
export function fmtRingkas(v: number): string {
  const a = Math.abs(v);
  if (a >= 1e9) return fmtNum(v / 1e9, 1).replace(/,0$/, "") + " M";
  if (a >= 1e6) return fmtNum(v / 1e6, 1).replace(/,0$/, "") + " jt";
  if (a >= 1e3) return fmtNum(v / 1e3, 1).replace(/,0$/, "") + " rb";
  return fmtNum(v, 0);
}

// A round top for an axis holding `max` and its steps: 1, 2, 2.5 or 5 times a power of ten, split
// into `steps` equal parts (at least 1 at the top so an all-zero chart still has an axis).
export function niceAxis(max: number, steps = 4): number[] {
  const top = Math.max(1, Number.isFinite(max) ? max : 0);
  const raw = top / steps;
  const pow = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * pow).find((s) => s * steps >= top) ?? 10 * pow;
  return Array.from({ length: steps + 1 }, (_, i) => i * step);
}

export interface Mark<T> {
  item: T;
  x: number;
  y: number;
  w: number;
  h: number;
}

// A bar for each item in a box `width` × `height` whose value axis ends at `top`: equal slots, each
// bar 70 % of its slot (at most 48 wide), an item with a value above 0 at least 1 unit high.
export function barMarks<T>(items: T[], value: (item: T) => number, width: number, height: number, top: number): Mark<T>[] {
  const n = items.length;
  if (n === 0) return [];
  const slot = width / n;
  const w = Math.min(48, slot * 0.7);
  return items.map((item, i) => {
    const v = value(item);
    const h = v > 0 ? Math.max(1, (v / top) * height) : 0;
    return { item, x: i * slot + (slot - w) / 2, y: height - h, w, h };
  });
}

// Which of `n` slots get an axis label so that at most `room` labels show (always the first and
// the last).
export function labelEvery(n: number, room: number): (i: number) => boolean {
  const every = Math.max(1, Math.ceil(n / Math.max(1, room)));
  return (i) => i === n - 1 || (i % every === 0 && n - 1 - i >= every / 2);
}

export interface Column {
  label: string;
  value: number;
  y: number;
  h: number;
  negative: boolean;
}

// Columns for values that may be negative (a loss): the zero line sits where the positive and
// negative ranges meet; heights are in the units of `height`.
export function signedColumns(items: { label: string; value: number }[], height: number): { zero: number; cols: Column[] } {
  const finite = items.map((it) => ({ label: it.label, value: Number.isFinite(it.value) ? it.value : 0 }));
  const hi = Math.max(0, ...finite.map((it) => it.value));
  const lo = Math.min(0, ...finite.map((it) => it.value));
  const span = hi - lo || 1;
  const zero = (hi / span) * height;
  const cols = finite.map(({ label, value: v }) => {
    const h = (Math.abs(v) / span) * height;
    return { label, value: v, y: v >= 0 ? zero - h : zero, h, negative: v < 0 };
  });
  return { zero: hi === 0 && lo === 0 ? height : zero, cols };
}
