// Region levels, the region picker's entries and placement, and the regions screen's grouping.
import { filterRows } from "../../list";

export interface RegionLike {
  id: number;
  kode: string;
  nama: string;
  level: number;
  parentNama: string;
}

const LEVEL_EXAMPLES: Record<number, string> = {
  1: "mis. Jawa Barat, atau Desa Sukamaju",
  2: "mis. Kota Bekasi, atau Dusun 04",
  3: "mis. Kecamatan Bintaro, atau RT 03",
};

export const LEVELS = [1, 2, 3];

export function levelName(level: number): string {
  return "Wilayah Tingkat " + level;
}

// The example shown as the name field's placeholder; none for a level outside the three.
export function levelExample(level: number): string {
  return LEVEL_EXAMPLES[level] ?? "";
}

export interface PickerEntry<R extends RegionLike> {
  region: R;
  label: string;
}

// Every region as the picker lists it: by level, then by name in locale order; a region with a
// parent reads "parent > name".
export function pickerEntries<R extends RegionLike>(rows: R[] | null | undefined): PickerEntry<R>[] {
  return [...(rows ?? [])]
    .sort((a, b) => a.level - b.level || a.nama.localeCompare(b.nama, "id"))
    .map((region) => ({ region, label: region.parentNama ? region.parentNama + " > " + region.nama : region.nama }));
}

// The entries whose label or code contains the typed text, ignoring letter case.
export function filterEntries<R extends RegionLike>(entries: PickerEntry<R>[], text: string): PickerEntry<R>[] {
  return filterRows(entries, text, (e) => [e.label, e.region.kode]);
}

// What the picker says when it has no entry to show.
export function pickerEmptyText(regionCount: number): string {
  return regionCount === 0 ? "Belum ada wilayah. Tambah dulu di Master Data > Wilayah." : "Tidak ada wilayah yang cocok.";
}

export interface Placement {
  left: number;
  top: number;
  width: number;
  height: number;
  up: boolean;
}

const GAP = 6;
const MIN_BELOW = 220;
const MIN_HEIGHT = 120;
const MAX_HEIGHT = 240;

// Where the floating list goes for a field at `field` in a window `viewportHeight` high: as wide
// as the field, 6 px below it, or 6 px above it when less than 220 px remain below and more room
// is above; as high as the room there minus 12 px, kept between 120 and 240 px.
export function pickerPlacement(
  field: { left: number; top: number; bottom: number; width: number },
  viewportHeight: number,
): Placement {
  const below = viewportHeight - field.bottom;
  const above = field.top;
  const up = below < MIN_BELOW && above > below;
  const room = up ? above : below;
  const height = Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, room - 2 * GAP));
  const top = up ? field.top - GAP - height : field.bottom + GAP;
  return { left: field.left, top, width: field.width, height, up };
}

export interface LevelGroup<R> {
  level: number;
  heading: string;
  rows: R[];
}

// The regions screen's rows: those matching the text (name or code) and the chosen level (0 for
// every level), in groups by level, each keeping the order received; empty groups are left out.
export function groupByLevel<R extends RegionLike>(rows: R[] | null | undefined, text: string, level: number): LevelGroup<R>[] {
  const shown = filterRows(rows, text, (r) => [r.nama, r.kode]).filter((r) => level === 0 || r.level === level);
  const levels = [...new Set(shown.map((r) => r.level))].sort((a, b) => a - b);
  return levels.map((l) => ({ level: l, heading: levelName(l).toUpperCase(), rows: shown.filter((r) => r.level === l) }));
}

// The regions a region of `level` may hang under: those one level above; none for level 1.
export function parentChoices<R extends RegionLike>(rows: R[] | null | undefined, level: number): R[] {
  return level > 1 ? (rows ?? []).filter((r) => r.level === level - 1) : [];
}

// A new region takes the level chosen in the screen's selector, or 2 when every level is shown.
export function newRegion(selectedLevel: number) {
  return { id: 0, kode: "", nama: "", level: selectedLevel || 2, parentId: 0, parentNama: "", jumlahPelanggan: 0 };
}

// A customer's region as the customers screen shows it: "parent › name", the name alone, or
// empty when the customer has none.
export function customerRegionText(c: { wilayahNama: string; wilayahLabel: string }): string {
  if (!c.wilayahNama) return "";
  return c.wilayahLabel ? c.wilayahLabel + " › " + c.wilayahNama : c.wilayahNama;
}
