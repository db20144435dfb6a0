import { describe, expect, test } from "vitest";
import {
  amountDue, isActive, lineTotal, nowText, priceCart, redeemablePoints, roundRp, type Line, type PricingCustomer, type Promotion,
} from "./pricing";
import pricingCases from "../../../../tests/data/pricing_cases.json";

const NOW = "2026-03-15 12:00:00";

const promo = (p: Partial<Promotion>): Promotion => ({
  tipe: "PERSEN", nilai: 0, scope: "TOTAL", produkKode: "", minTotal: 0, dari: "", sampai: "", aktif: 1, ...p,
});
const customer = (diskonPersen: number, poinMultiplier = 1, poin = 0): PricingCustomer => ({ diskonPersen, poinMultiplier, poin });

// The pricing rule's cases, shared with the checkout's own tests in the program: the page's preview
// and the stored sale come out the same only while both pass every one of them.
interface Case {
  name: string;
  lines: (Omit<Line, "disc"> & { disc?: number })[];
  promotions?: Partial<Promotion>[];
  customer?: PricingCustomer | null;
  ppnRate?: number;
  rupiahPerPoin?: number;
  poinDiminta?: number;
  now?: string;
  want: {
    lines?: { nilai: number; disc: number; total: number; promo: number }[];
    itemCount: number;
    subtotal: number;
    diskon: number;
    ppn: number;
    totalAkhir: number;
    poinMasuk: number;
    poinKeluar: number;
    tagihan: number;
  };
}
const table = pricingCases as { cases: Case[] };

describe("the shared pricing cases", () => {
  test("the table is there", () => {
    expect(table.cases.length).toBeGreaterThan(0);
  });
  test.each(table.cases)("$name", (c) => {
    const cust = c.customer ?? null;
    const lines = c.lines.map((l) => ({ disc: 0, ...l }));
    const got = priceCart(lines, (c.promotions ?? []).map(promo), cust, c.ppnRate ?? 0, c.rupiahPerPoin ?? 10000, c.now ?? NOW);
    const poinKeluar = redeemablePoints(c.poinDiminta ?? 0, cust, got.totalAkhir);
    const { lines: wantLines, ...want } = c.want;
    expect({
      itemCount: got.itemCount, subtotal: got.subtotal, diskon: got.diskon, ppn: got.ppn, totalAkhir: got.totalAkhir,
      poinMasuk: got.poinMasuk, poinKeluar, tagihan: amountDue(got.totalAkhir, poinKeluar),
    }).toEqual(want);
    if (wantLines) expect(got.lines).toEqual(wantLines);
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
