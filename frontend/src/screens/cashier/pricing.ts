// The sale's amounts as the cashier screen computes them: line totals, promotions, the customer's
// discount, PPN, points earned and the amount due after points redeemed. The checkout stores these
// figures unchanged, so this module is the shop's pricing rule. Pure functions only.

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

export interface Priced {
  itemCount: number;
  subtotal: number;
  diskon: number;
  ppn: number;
  totalAkhir: number;
  poinMasuk: number;
}

// A redeemed point is worth this many rupiah, whatever the point rule says.
export const RUPIAH_PER_REDEEMED_POINT = 100;
const DEFAULT_RUPIAH_PER_POINT = 10000;

// Products of doubles drift by a few units in the last place (10050 × 0.11 is 1105.4999… or
// 1105.5000…, 100 × 0.29 is 28.999…); amounts are cleaned to 15 significant digits before they are
// rounded or floored, so the result is the one of the decimal arithmetic the rules are written in.
function clean(v: number): number {
  return Number.isFinite(v) ? Number(v.toPrecision(15)) : 0;
}

// Nearest whole rupiah, halves upward.
export function roundRp(v: number): number {
  return Math.round(clean(v)) + 0; // + 0 turns -0 into 0
}

export function floorRp(v: number): number {
  return Math.floor(clean(v)) + 0;
}

function ceilRp(v: number): number {
  return Math.ceil(clean(v)) + 0;
}

// A line's total: its value less its discount, never below 0.
export function lineTotal(harga: number, qty: number, disc: number): number {
  return Math.max(0, harga * qty - disc);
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

// What one promotion takes off `base` (a unit price or the net amount), `times` times over; only
// "PERSEN" and "NOMINAL" give a discount.
function promotionOff(p: Promotion, base: number, times: number): number {
  if (p.tipe === "PERSEN") return ((base * p.nilai) / 100) * times;
  if (p.tipe === "NOMINAL") return p.nilai * times;
  return 0;
}

// Discount of the product promotions: each line takes the first active promotion of its product.
export function productPromotionDiscount(lines: readonly Line[], active: readonly Promotion[]): number {
  let sum = 0;
  for (const l of lines) {
    const p = active.find((x) => x.scope === "PRODUK" && x.produkKode === l.kode);
    if (p) sum += promotionOff(p, l.harga, l.qty);
  }
  return sum;
}

// Discount of the sale-wide promotions: every one whose minimum the net amount still reaches, less
// what the ones before it took, applies; they stack.
export function totalPromotionDiscount(net: number, active: readonly Promotion[]): number {
  let acc = 0;
  for (const p of active) {
    if (p.scope !== "TOTAL" || net - acc < p.minTotal) continue;
    acc += promotionOff(p, net, 1);
  }
  return acc;
}

// The whole pricing of a cart. `rupiahPerPoin` is the point rule's spending per point (10000 when
// not above 0); `ppnRate` is a fraction (0.11).
export function priceCart(
  lines: readonly Line[],
  promotions: readonly Promotion[],
  customer: PricingCustomer | null,
  ppnRate: number,
  rupiahPerPoin: number,
  now: string,
): Priced {
  const active = promotions.filter((p) => isActive(p, now));
  let subtotal = 0;
  let itemCount = 0;
  let lineDisc = 0;
  let net = 0;
  for (const l of lines) {
    const value = l.harga * l.qty;
    subtotal += value;
    itemCount += l.qty;
    lineDisc += Math.min(l.disc, value);
    net += lineTotal(l.harga, l.qty, l.disc);
  }
  const promo = productPromotionDiscount(lines, active) + totalPromotionDiscount(net, active);
  // Promotions never take the sale below 0: the discount stops at the subtotal.
  let diskon = Math.min(subtotal, lineDisc + promo);
  if (customer) diskon = Math.min(subtotal, diskon + roundRp(((subtotal - diskon) * customer.diskonPersen) / 100));
  const base = subtotal - diskon;
  const ppn = roundRp(base * ppnRate);
  const totalAkhir = base + ppn;
  const r = rupiahPerPoin > 0 ? rupiahPerPoin : DEFAULT_RUPIAH_PER_POINT;
  const m = customer && customer.poinMultiplier > 0 ? customer.poinMultiplier : 1;
  const poinMasuk = Math.max(0, floorRp((totalAkhir / r) * m));
  return { itemCount, subtotal, diskon, ppn, totalAkhir, poinMasuk };
}

// Points the customer may trade in: none without a customer, never more than the balance, and no
// more than it takes to cover the total (the last point may cover less than its full worth).
export function redeemablePoints(requested: number, customer: PricingCustomer | null, totalAkhir: number): number {
  if (!customer || !(requested > 0)) return 0;
  const cover = Math.max(0, ceilRp(totalAkhir / RUPIAH_PER_REDEEMED_POINT));
  return Math.max(0, Math.min(Math.floor(requested), Math.floor(customer.poin), cover));
}

// What the customer still pays after the points: never below 0.
export function amountDue(totalAkhir: number, poinKeluar: number): number {
  return Math.max(0, totalAkhir - RUPIAH_PER_REDEEMED_POINT * poinKeluar);
}
