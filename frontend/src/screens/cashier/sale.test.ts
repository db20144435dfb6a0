import { describe, expect, it } from "vitest";
import { requestKeys, saleRecord } from "./sale";
import { priceCart } from "./pricing";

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
