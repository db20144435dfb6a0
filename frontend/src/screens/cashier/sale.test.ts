import { describe, expect, it } from "vitest";
import { requestKeys } from "./sale";
import type { Transaction } from "../../api";

const sale = (bayar: number) => ({ id: "", no: "", items: [], totalAkhir: 10000, bayar }) as unknown as Transaction;

describe("request keys", () => {
  it("repeats the key for the same record until the sale is answered, and only then", () => {
    let n = 0;
    const keys = requestKeys(() => `k${++n}`);
    const first = keys.keyFor(sale(10000));
    expect(keys.keyFor(sale(10000))).toBe(first); // the same confirmation tried again
    const changed = keys.keyFor(sale(20000));
    expect(changed).not.toBe(first); // the cashier changed the payment: a new confirmation
    keys.done();
    expect(keys.keyFor(sale(20000))).not.toBe(changed); // the next customer's identical sale
  });

  it("makes keys the checkout accepts: 32 hex digits, different each time", () => {
    const keys = requestKeys();
    const a = keys.keyFor(sale(1));
    const b = keys.keyFor(sale(2));
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(b).toMatch(/^[0-9a-f]{32}$/);
    expect(a).not.toBe(b);
  });
});
