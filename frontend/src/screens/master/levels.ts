// Price levels, a product's prices per level and customer levels as their screens show them.
import { fmtNum } from "../../format";
import { fmtDec } from "./forms";

export interface PriceLevelLike {
  id: number;
  kode: string;
  nama: string;
  aktif: number;
}

export interface LevelPriceLike {
  levelKode: string;
  harga: number;
}

export interface LevelPriceRow<L> {
  level: L;
  // The product's own price at this level, or null when it sells at its normal price there.
  harga: number | null;
}

// One row per price level, in the levels' order, with the product's price there if it has one.
export function levelPriceRows<L extends PriceLevelLike>(
  levels: L[] | null | undefined,
  prices: LevelPriceLike[] | null | undefined,
): LevelPriceRow<L>[] {
  const byLevel = new Map((prices ?? []).map((p) => [p.levelKode, p.harga]));
  return (levels ?? []).map((level) => ({ level, harga: byLevel.has(level.kode) ? byLevel.get(level.kode)! : null }));
}

// How a customer level is offered in the customer form.
export function customerLevelOption(l: { nama: string; diskonPersen: number; minPoin: number }): string {
  return l.nama + " — diskon " + fmtDec(l.diskonPersen) + "% · min " + fmtNum(l.minPoin) + " poin";
}

// The price level a customer level carries, by id: its name, "—" for none, or the bare id when
// the level is not among those loaded.
export function priceLevelName(levels: PriceLevelLike[] | null | undefined, id: number | null | undefined): string {
  if (id === null || id === undefined) return "—";
  const l = (levels ?? []).find((x) => x.id === id);
  return l ? l.nama : "#" + id;
}

// What is wrong with a filled-in customer level, or null.
export function customerLevelProblem(l: { diskonPersen: number }): string | null {
  return l.diskonPersen > 100 ? "Diskon tidak boleh lebih dari 100%." : null;
}
