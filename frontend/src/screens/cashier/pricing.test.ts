import { describe, expect, test } from "vitest";
import {
  amountDue, isActive, lineTotal, nowText, priceCart, redeemablePoints, roundRp, type Line, type PricingCustomer, type Promotion,
} from "./pricing";

const NOW = "2026-03-15 12:00:00";

const promo = (p: Partial<Promotion>): Promotion => ({
  tipe: "PERSEN", nilai: 0, scope: "TOTAL", produkKode: "", minTotal: 0, dari: "", sampai: "", aktif: 1, ...p,
});
const line = (kode: string, harga: number, qty: number, disc = 0): Line => ({ kode, harga, qty, disc });
const customer = (diskonPersen: number, poinMultiplier = 1, poin = 0): PricingCustomer => ({ diskonPersen, poinMultiplier, poin });

interface Case {
  name: string;
  lines: Line[];
  promos?: Promotion[];
  cust?: PricingCustomer | null;
  ppn?: number;
  rpp?: number;
  want: { subtotal?: number; diskon?: number; ppn?: number; totalAkhir?: number; poinMasuk?: number; itemCount?: number };
}

const cases: Case[] = [
  {
    name: "plain lines with PPN 11 %",
    lines: [line("A", 5000, 2), line("B", 3500, 1)],
    ppn: 0.11,
    want: { itemCount: 3, subtotal: 13500, diskon: 0, ppn: 1485, totalAkhir: 14985, poinMasuk: 1 },
  },
  {
    name: "a line discount above the line's worth counts only up to it",
    lines: [line("A", 30000, 1, 50000), line("B", 10000, 1)],
    want: { subtotal: 40000, diskon: 30000, totalAkhir: 10000 },
  },
  {
    name: "product promotion PERSEN 10 on 2 × 5000",
    lines: [line("A", 5000, 2)],
    promos: [promo({ scope: "PRODUK", produkKode: "A", tipe: "PERSEN", nilai: 10 })],
    want: { diskon: 1000, totalAkhir: 9000 },
  },
  {
    name: "product promotion NOMINAL counts per unit; other products untouched",
    lines: [line("A", 5000, 3), line("B", 4000, 1)],
    promos: [promo({ scope: "PRODUK", produkKode: "A", tipe: "NOMINAL", nilai: 500 })],
    want: { diskon: 1500, totalAkhir: 17500 },
  },
  {
    name: "a product takes the first active promotion in list order only",
    lines: [line("A", 10000, 1)],
    promos: [
      promo({ scope: "PRODUK", produkKode: "A", nilai: 50, aktif: 0 }),
      promo({ scope: "PRODUK", produkKode: "A", nilai: 20 }),
      promo({ scope: "PRODUK", produkKode: "A", nilai: 30 }),
    ],
    want: { diskon: 2000 },
  },
  {
    name: "BONUS_QTY, KATEGORI and unknown kinds give nothing",
    lines: [line("A", 10000, 2)],
    promos: [
      promo({ scope: "PRODUK", produkKode: "A", tipe: "BONUS_QTY", nilai: 1 }),
      promo({ scope: "KATEGORI", tipe: "PERSEN", nilai: 10 }),
      promo({ scope: "TOTAL", tipe: "CASHBACK", nilai: 10 }),
    ],
    want: { diskon: 0, totalAkhir: 20000 },
  },
  {
    name: "total promotion NOMINAL 5000 from 50000: net exactly 50000 applies",
    lines: [line("A", 25000, 2)],
    promos: [promo({ tipe: "NOMINAL", nilai: 5000, minTotal: 50000 })],
    want: { diskon: 5000, totalAkhir: 45000 },
  },
  {
    name: "total promotion minimum counts the net after line discounts",
    lines: [line("A", 25000, 2, 1)],
    promos: [promo({ tipe: "NOMINAL", nilai: 5000, minTotal: 50000 })],
    want: { diskon: 1, totalAkhir: 49999 },
  },
  {
    name: "stacked total promotions: the second's minimum counts what the first took",
    lines: [line("A", 54000, 1)],
    promos: [promo({ tipe: "PERSEN", nilai: 10 }), promo({ tipe: "NOMINAL", nilai: 5000, minTotal: 50000 })],
    want: { diskon: 5400, totalAkhir: 48600 },
  },
  {
    name: "stacked total promotions both apply when the net stays above the minimum",
    lines: [line("A", 60000, 1)],
    promos: [promo({ tipe: "PERSEN", nilai: 10 }), promo({ tipe: "NOMINAL", nilai: 5000, minTotal: 50000 })],
    want: { diskon: 11000, totalAkhir: 49000 },
  },
  {
    name: "total PERSEN is taken of the net amount, product promotions not deducted",
    lines: [line("A", 10000, 1, 2000)],
    promos: [promo({ scope: "PRODUK", produkKode: "A", tipe: "NOMINAL", nilai: 1000 }), promo({ tipe: "PERSEN", nilai: 10 })],
    want: { diskon: 2000 + 1000 + 800, totalAkhir: 6200 },
  },
  {
    name: "expired, not yet started and switched-off promotions give nothing",
    lines: [line("A", 10000, 1)],
    promos: [
      promo({ tipe: "NOMINAL", nilai: 1000, sampai: "2026-03-15 11:59:59" }),
      promo({ tipe: "NOMINAL", nilai: 1000, dari: "2026-03-15 12:00:01" }),
      promo({ tipe: "NOMINAL", nilai: 1000, aktif: 0 }),
    ],
    want: { diskon: 0 },
  },
  {
    name: "a window that starts or ends right now is open",
    lines: [line("A", 10000, 1)],
    promos: [promo({ tipe: "NOMINAL", nilai: 1000, dari: NOW }), promo({ tipe: "NOMINAL", nilai: 500, sampai: NOW, dari: "2026-01-01 00:00:00" })],
    want: { diskon: 1500 },
  },
  {
    name: "PPN of base 10050 at 0.11 rounds 1105.5 up",
    lines: [line("A", 10050, 1)],
    ppn: 0.11,
    want: { ppn: 1106, totalAkhir: 11156 },
  },
  {
    name: "customer discount of 5 % on 10010 rounds 500.5 up",
    lines: [line("A", 10010, 1)],
    cust: customer(5),
    want: { diskon: 501, totalAkhir: 9509 },
  },
  {
    name: "customer discount is taken after the other discounts",
    lines: [line("A", 20000, 1, 2000)],
    promos: [promo({ tipe: "NOMINAL", nilai: 8000 })],
    cust: customer(10),
    ppn: 0.11,
    want: { diskon: 11000, ppn: 990, totalAkhir: 9990 },
  },
  {
    name: "points: 99999 at 10000 per point × 1.5 floors 14.99985",
    lines: [line("A", 99999, 1)],
    cust: customer(0, 1.5),
    want: { totalAkhir: 99999, poinMasuk: 14 },
  },
  {
    name: "points: 1 000 000 × 0.29 per 10000 is 29 (not the 28.999… of the doubles)",
    lines: [line("A", 1000000, 1)],
    cust: customer(0, 0.29),
    want: { poinMasuk: 29 },
  },
  {
    name: "points without a customer earn at multiplier 1; a rule of 0 falls back to 10000",
    lines: [line("A", 45000, 1)],
    rpp: 0,
    want: { poinMasuk: 4 },
  },
  {
    name: "points: a multiplier of 0 counts as 1, the rule's own rupiah per point is used",
    lines: [line("A", 45000, 1)],
    cust: customer(0, 0),
    rpp: 5000,
    want: { poinMasuk: 9 },
  },
  {
    name: "a total promotion above the sale stops at the subtotal: nothing below 0",
    lines: [line("A", 15000, 1)],
    promos: [promo({ tipe: "NOMINAL", nilai: 20000 })],
    cust: customer(5, 2),
    ppn: 0.11,
    want: { subtotal: 15000, diskon: 15000, ppn: 0, totalAkhir: 0, poinMasuk: 0 },
  },
  {
    name: "a product promotion above the line's worth stops at the subtotal",
    lines: [line("A", 3000, 2)],
    promos: [promo({ scope: "PRODUK", produkKode: "A", tipe: "NOMINAL", nilai: 5000 })],
    ppn: 0.11,
    want: { diskon: 6000, ppn: 0, totalAkhir: 0 },
  },
  {
    name: "an empty cart",
    lines: [],
    promos: [promo({ tipe: "NOMINAL", nilai: 5000 })],
    ppn: 0.11,
    want: { itemCount: 0, subtotal: 0, diskon: 0, ppn: 0, totalAkhir: 0, poinMasuk: 0 },
  },
];

describe("pricing", () => {
  test.each(cases)("$name", (c) => {
    const got = priceCart(c.lines, c.promos ?? [], c.cust ?? null, c.ppn ?? 0, c.rpp ?? 10000, NOW);
    expect(got).toMatchObject(c.want);
    expect(got.totalAkhir).toBe(got.subtotal - got.diskon + got.ppn);
  });
});

describe("line total", () => {
  test.each([
    [5000, 2, 0, 10000],
    [5000, 2, 1500, 8500],
    [10000, 3, 50000, 0],
  ])("%i × %i less %i = %i", (harga, qty, disc, want) => {
    expect(lineTotal(harga, qty, disc)).toBe(want);
  });
});

describe("rounding", () => {
  test.each([
    [1105.5, 1106],
    [10050 * 0.11, 1106],
    [1.15 * 100 + 0.5, 116],
    [500.4999, 500],
    [-0.5, 0],
    [-1.5, -1],
  ])("roundRp(%d) = %i", (v, want) => {
    expect(roundRp(v)).toBe(want);
  });
});

describe("promotion window", () => {
  test("now is the local time written like the stored window ends", () => {
    expect(nowText(new Date(2026, 2, 5, 7, 8, 9))).toBe("2026-03-05 07:08:09");
  });
  test.each([
    [{}, true],
    [{ aktif: 0 }, false],
    [{ aktif: 2 }, true],
    [{ dari: "2026-03-15 12:00:00" }, true],
    [{ dari: "2026-03-16 00:00:00" }, false],
    [{ sampai: "2026-03-15 12:00:00" }, true],
    [{ sampai: "2026-03-14 23:59:59" }, false],
  ])("%j active: %s", (p, want) => {
    expect(isActive(promo(p), NOW)).toBe(want);
  });
});

describe("points redeemed", () => {
  test.each([
    { name: "no customer: nothing", req: 50, cust: null, total: 20000, want: 0 },
    { name: "within balance and total", req: 50, cust: customer(0, 1, 80), total: 20000, want: 50 },
    { name: "capped at the balance", req: 50, cust: customer(0, 1, 30), total: 20000, want: 30 },
    { name: "capped at the points that cover the total", req: 500, cust: customer(0, 1, 1000), total: 20000, want: 200 },
    { name: "a total that is not a multiple of 100 rounds the cover up", req: 500, cust: customer(0, 1, 1000), total: 11156, want: 112 },
    { name: "a free sale takes no points", req: 10, cust: customer(0, 1, 1000), total: 0, want: 0 },
    { name: "nothing asked", req: 0, cust: customer(0, 1, 1000), total: 20000, want: 0 },
    { name: "a negative request", req: -5, cust: customer(0, 1, 1000), total: 20000, want: 0 },
    { name: "a negative balance", req: 5, cust: customer(0, 1, -10), total: 20000, want: 0 },
  ])("$name", ({ req, cust, total, want }) => {
    expect(redeemablePoints(req, cust, total)).toBe(want);
  });

  test.each([
    [11156, 0, 11156],
    [11156, 50, 6156],
    [11156, 111, 56],
    [11156, 112, 0],
  ])("amount due of %i after %i points is %i", (total, points, want) => {
    expect(amountDue(total, points)).toBe(want);
  });
});
