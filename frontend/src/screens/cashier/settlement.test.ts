import { describe, expect, test } from "vitest";
import { canConfirm, changeAmount, digitsValue, dueDaysOf, initialAmount, paidAmount, typesAmount, type Settlement } from "./settlement";

const S = (s: Partial<Settlement>): Settlement => ({
  method: "TUNAI", terms: "TUNAI", amount: null, dueDate: "", due: 37000, hasCustomer: false, ...s,
});

describe("payment dialog", () => {
  test.each([
    ["TUNAI", "TUNAI", null, true],
    ["QRIS", "TUNAI", 37000, false],
    ["DEBIT", "TUNAI", 37000, false],
    ["TUNAI", "KREDIT", 0, true],
    ["QRIS", "KREDIT", 0, true],
  ] as const)("%s · %s starts the amount at %s (typed: %s)", (method, terms, want, typed) => {
    expect(initialAmount(method, terms, 37000)).toBe(want);
    expect(typesAmount(method, terms)).toBe(typed);
  });

  test.each([
    ["cash, nothing typed", S({}), false],
    ["cash, short by one", S({ amount: 36999 }), false],
    ["cash, exact", S({ amount: 37000 }), true],
    ["QRIS whatever is typed", S({ method: "QRIS", amount: null }), true],
    ["debit", S({ method: "DEBIT" }), true],
    ["a free sale in cash needs nothing typed", S({ due: 0 }), true],
    ["credit without customer", S({ terms: "KREDIT", amount: 0, dueDate: "2026-04-01" }), false],
    ["credit without due date", S({ terms: "KREDIT", amount: 0, hasCustomer: true }), false],
    ["credit, down payment 0", S({ terms: "KREDIT", amount: 0, hasCustomer: true, dueDate: "2026-04-01" }), true],
    ["credit, down payment equal to the amount due", S({ terms: "KREDIT", amount: 37000, hasCustomer: true, dueDate: "2026-04-01" }), true],
    ["credit, down payment above the amount due", S({ terms: "KREDIT", amount: 37001, hasCustomer: true, dueDate: "2026-04-01" }), false],
    // Change above Rp 1 000 000 and above the amount due: a slip, refused.
    ["cash with change of exactly 1 000 000", S({ amount: 1037000 }), true],
    ["cash with change of 1 000 001", S({ amount: 1037001 }), false],
    ["a barcode typed as cash", S({ amount: 8998866200011 }), false],
    ["change above 1 000 000 but not above a large amount due", S({ due: 3000000, amount: 5000000 }), true],
    ["change above a large amount due", S({ due: 3000000, amount: 6000001 }), false],
    ["QRIS never takes cash", S({ method: "QRIS", amount: 8998866200011 }), true],
  ])("%s: confirmable %s", (_name, s, want) => {
    expect(canConfirm(s)).toBe(want);
  });

  test.each([
    ["quick button +50.000 on 37.000", S({ amount: 37000 + 50000 }), 87000, 50000],
    ["QRIS sends the amount due whatever was typed", S({ method: "QRIS", amount: 5 }), 37000, 0],
    ["debit on credit sends the down payment", S({ method: "DEBIT", terms: "KREDIT", amount: 10000 }), 10000, 0],
    ["credit in cash: no change", S({ terms: "KREDIT", amount: 20000 }), 20000, 0],
  ])("%s: bayar %i, kembali %i", (_name, s, bayar, kembali) => {
    expect(paidAmount(s)).toBe(bayar);
    expect(changeAmount(s)).toBe(kembali);
  });

  test.each([
    ["", null],
    ["87.000", 87000],
    ["Rp 1.500abc", 1500],
    ["0", 0],
    ["99999999999999999999", 999999999999999],
  ])("amount field %j reads %s", (text, want) => {
    expect(digitsValue(text)).toBe(want);
  });
});

test.each([
  ["", 30],
  ["14", 14],
  [" 7 ", 7],
  ["0", 30],
  ["-5", 30],
  ["dua", 30],
  ["1.5", 30],
])("due days setting %j gives %i days", (text, days) => {
  expect(dueDaysOf(text)).toBe(days);
});
