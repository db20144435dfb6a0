// The shop's pricing rule, as the cashier screen previews a sale: line values, the cashier's line
// discounts, product and sale-wide promotions, the customer's discount, PPN, points earned and
// redeemed, and what is left to pay. The checkout works every sale out again with the same rule in
// the program (src/store/pricing_rule.cpp) and refuses a sale whose figures differ, so this module
// must compute exactly what that one does: both are held to one table of cases
// (tests/data/pricing_cases.json). Pure functions only.
//
// Money is whole rupiah. Every amount that is a share of another (a percent promotion, the
// customer's discount, PPN) is rounded half up by roundRp, points are rounded down by floorRp;
// nothing else rounds.
import { RUPIAH_PER_POIN_BAWAAN, RUPIAH_PER_POIN_DITUKAR } from "../../api";

export interface Line {
  kode: string;
  harga: number;
  qty: number;
  disc: number;
}

export interface Promotion {
  tipe: string;
  nilai: number;
  scope: string;
  produkKode: string;
  minTotal: number;
  dari: string;
  sampai: string;
  aktif: number;
}

export interface PricingCustomer {
  diskonPersen: number;
  poinMultiplier: number;
  poin: number;
}

// One line priced: its value (price × quantity), the cashier's discount as counted (whole rupiah,
// at most the value), its total (value − discount) and its product promotion's discount.
export interface PricedLine {
  nilai: number;
  disc: number;
  total: number;
  promo: number;
}

export interface Priced {
  lines: PricedLine[];
  itemCount: number;
  subtotal: number;
  diskon: number;
  ppn: number;
  totalAkhir: number;
  poinMasuk: number;
}

// Products of doubles drift by a few units in the last place (10050 × 0.11 is 1105.4999… or
// 1105.5000…, 100 × 0.29 is 28.999…); amounts are cleaned to 15 significant digits before they are
// rounded or floored, so the result is the one of the decimal arithmetic the rule is written in.
function clean(v: number): number {
  return Number.isFinite(v) ? Number(v.toPrecision(15)) : 0;
}

// Nearest whole rupiah, halves upward.
export function roundRp(v: number): number {
  return Math.floor(clean(v) + 0.5) + 0; // + 0 turns -0 into 0
}

export function floorRp(v: number): number {
  return Math.floor(clean(v)) + 0;
}

function ceilRp(v: number): number {
  return Math.ceil(clean(v)) + 0;
}

const percent = (v: number) => (Number.isFinite(v) ? Math.min(100, Math.max(0, v)) : 0);
const positive = (v: number) => (Number.isFinite(v) && v > 0 ? v : 0);

// A line priced without promotions: its value, the discount as counted and its total.
export function priceLine(harga: number, qty: number, disc: number): Omit<PricedLine, "promo"> {
  const nilai = roundRp(harga * qty);
  const d = Math.min(roundRp(positive(disc)), nilai);
  return { nilai, disc: d, total: nilai - d };
}

// A line's total: its value less the cashier's discount, never below 0.
export function lineTotal(harga: number, qty: number, disc: number): number {
  return priceLine(harga, qty, disc).total;
}

// The local date and time as "YYYY-MM-DD HH:MM:SS", the form promotions' windows are stored in.
export function nowText(d: Date): string {
  const p = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

// Switched on and inside its window (ends compared with now as texts; an empty end is open).
export function isActive(p: Pick<Promotion, "aktif" | "dari" | "sampai">, now: string): boolean {
  return p.aktif !== 0 && (!p.dari || p.dari <= now) && (!p.sampai || p.sampai >= now);
}

// What one promotion takes off `nilai` (a line's value or the sale's net amount), for `qty` units
// when it is an amount per unit; only "PERSEN" and "NOMINAL" give a discount.
function promotionOff(p: Promotion, nilai: number, qty: number): number {
  if (p.tipe === "PERSEN") return roundRp((nilai * percent(p.nilai)) / 100);
  if (p.tipe === "NOMINAL") return roundRp(positive(p.nilai) * qty);
  return 0;
}

// The whole pricing of a cart. `rupiahPerPoin` is the point rule's spending per point (10000 when
// not above 0); `ppnRate` is a fraction (0.11), taken within 0 and 1.
export function priceCart(
  lines: readonly Line[],
  promotions: readonly Promotion[],
  customer: PricingCustomer | null,
  ppnRate: number,
  rupiahPerPoin: number,
  now: string,
): Priced {
  const active = promotions.filter((p) => isActive(p, now));
  const priced: PricedLine[] = [];
  let subtotal = 0;
  let itemCount = 0;
  let lineOff = 0;
  for (const l of lines) {
    const b = priceLine(l.harga, l.qty, l.disc);
    // The first active promotion of the product; never more than its own line is worth, so one
    // line's promotion cannot lower another line.
    const p = active.find((x) => x.scope === "PRODUK" && x.produkKode === l.kode);
    const promo = p ? Math.min(promotionOff(p, b.nilai, l.qty), b.total) : 0;
    subtotal += b.nilai;
    itemCount += l.qty;
    lineOff += b.disc + promo;
    priced.push({ ...b, promo });
  }
  // Sale-wide promotions on what the lines leave to pay, in list order: each applies while that
  // amount, less what the ones before it took, still reaches its minimum; they stack, and together
  // never take the sale below 0.
  const net = subtotal - lineOff;
  let totalOff = 0;
  for (const p of active) {
    if (p.scope !== "TOTAL" || net - totalOff < p.minTotal) continue;
    totalOff += Math.min(promotionOff(p, net, 1), net - totalOff);
  }
  let diskon = lineOff + totalOff;
  if (customer) {
    const left = subtotal - diskon;
    diskon += Math.min(roundRp((left * percent(customer.diskonPersen)) / 100), left);
  }
  const base = subtotal - diskon;
  const rate = Number.isFinite(ppnRate) ? Math.min(1, Math.max(0, ppnRate)) : 0;
  const ppn = roundRp(base * rate);
  const totalAkhir = base + ppn;
  // Points on the whole total, tax included.
  const r = rupiahPerPoin > 0 ? rupiahPerPoin : RUPIAH_PER_POIN_BAWAAN;
  const m = customer && customer.poinMultiplier > 0 ? customer.poinMultiplier : 1;
  const poinMasuk = Math.max(0, floorRp((totalAkhir / r) * m));
  return { lines: priced, itemCount, subtotal, diskon, ppn, totalAkhir, poinMasuk };
}

// Points the customer may trade in: none without a customer, never more than the balance, and no
// more than it takes to cover the total (the last point may cover less than its full worth).
export function redeemablePoints(requested: number, customer: PricingCustomer | null, totalAkhir: number): number {
  if (!customer || !(requested > 0)) return 0;
  const cover = Math.max(0, ceilRp(totalAkhir / RUPIAH_PER_POIN_DITUKAR));
  return Math.max(0, Math.min(floorRp(requested), floorRp(customer.poin), cover));
}

// What the customer still pays after the points: never below 0.
export function amountDue(totalAkhir: number, poinKeluar: number): number {
  return Math.max(0, totalAkhir - RUPIAH_PER_POIN_DITUKAR * poinKeluar);
}
