import { describe, expect, it, test } from "vitest";
import { paymentRows, requestKeys, saleRecord } from "./sale";
import { priceCart } from "./pricing";
import type { Transaction } from "../../api";

describe("request keys", () => {
  it("keep the key for the cart's payment through every try, and only until its sale is stored", () => {
    let n = 0;
    const keys = requestKeys(() => `k${++n}`);
    const first = keys.key();
    expect(keys.key()).toBe(first); // tried again, another amount typed or not
    keys.done();
    const next = keys.key();
    expect(next).not.toBe(first); // the next cart
    expect(keys.key()).toBe(next);
  });

  it("makes keys the checkout accepts: 32 hex digits, different each time", () => {
    const a = requestKeys().key();
    const b = requestKeys().key();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(b).toMatch(/^[0-9a-f]{32}$/);
    expect(a).not.toBe(b);
  });
});

describe("the record sent", () => {
  it("carries the price level and each line's discount and total as the pricing counts them", () => {
    // 3 × 10 000 with 30 000 off, then the quantity taken down to 2: the discount counts 20 000.
    const lines = [
      { kode: "A", nama: "A", satuan: "Pcs", harga: 10000, qty: 2, disc: 30000, total: 0 },
      { kode: "B", nama: "B", satuan: "Pcs", harga: 2500, qty: 1, disc: 0, total: 2500 },
    ];
    const priced = priceCart(lines, [], null, 0.11, 10000, "2026-03-15 12:00:00");
    const t = saleRecord({ kasir: "Sari", shift: "Pagi", customer: null, level: "GROSIR", lines, priced, poinKeluar: 0, metode: "TUNAI" });
    expect(t.levelHarga).toBe("GROSIR");
    expect(t.items?.map((l) => [l.kode, l.disc, l.total])).toEqual([["A", 20000, 0], ["B", 0, 2500]]);
    expect([t.subtotal, t.diskon, t.ppn, t.totalAkhir]).toEqual([22500, 20000, 275, 2775]);
    expect(t.pelangganId).toBeUndefined();
  });
});

describe("the receipt's payment rows", () => {
  const paid = (p: Partial<Transaction>) => ({ totalAkhir: 33300, poinKeluar: 0, metode: "TUNAI", caraBayar: "TUNAI", bayar: 50000, kembali: 16700, jatuhTempo: "", ...p }) as Transaction;
  test.each<[string, Partial<Transaction>, [string, string][]]>([
    ["cash", {}, [["Bayar (TUNAI)", "50.000"], ["Kembali", "16.700"]]],
    ["QRIS", { metode: "QRIS", bayar: 33300, kembali: 0 }, [["Bayar (QRIS)", "33.300"], ["Kembali", "0"]]],
    [
      "credit with a down payment",
      { caraBayar: "KREDIT", bayar: 10000, kembali: 0, jatuhTempo: "2027-01-31" },
      [["KREDIT", ""], ["DP (TUNAI)", "10.000"], ["Sisa Piutang", "23.300"], ["Jatuh Tempo", "2027-01-31"]],
    ],
    [
      "credit by debit with points traded in",
      { caraBayar: "KREDIT", metode: "DEBIT", bayar: 3300, kembali: 0, poinKeluar: 100, jatuhTempo: "2027-02-01" },
      [["Tukar Poin (100)", "10.000"], ["KREDIT", ""], ["DP (DEBIT)", "3.300"], ["Sisa Piutang", "20.000"], ["Jatuh Tempo", "2027-02-01"]],
    ],
    ["more points than the total are worth the total", { poinKeluar: 500, bayar: 0, kembali: 0 }, [["Tukar Poin (500)", "33.300"], ["Bayar (TUNAI)", "0"], ["Kembali", "0"]]],
  ])("%s", (_name, p, rows) => {
    expect(paymentRows(paid(p))).toEqual(rows);
  });
});
