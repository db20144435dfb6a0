import { describe, expect, test } from "vitest";
import type { LaporanPembelianRow } from "../../api";
import { filterByProduct, filterPurchases, statusTone, supplierLabel, toggleOpen } from "./stock";

const buy = (no: string, supplierKode: string, supplierNama: string): LaporanPembelianRow => ({
  id: no,
  no,
  tanggal: "2026-12-01T00:00:00Z",
  supplierKode,
  supplierNama,
  status: "DITERIMA",
  subtotal: 0,
  diskon: 0,
  ppn: 0,
  total: 0,
  itemCount: 0,
});

describe("page filters", () => {
  const products = [
    { kode: "BRG-001", nama: "Gula Pasir 1kg" },
    { kode: "BRG-002", nama: "Kopi Bubuk" },
  ];
  test.each([
    ["", ["BRG-001", "BRG-002"]],
    ["gula", ["BRG-001"]],
    ["brg-002", ["BRG-002"]],
    ["  KOPI ", ["BRG-002"]],
    ["teh", []],
  ])("products filtered by %j", (q, want) => {
    expect(filterByProduct(products, q).map((p) => p.kode)).toEqual(want);
    expect(filterByProduct(null, q)).toEqual([]);
  });

  const purchases = [buy("PO-0001", "SUP-01", "CV Sumber Rejeki"), buy("PO-0002", "SUP-02", ""), buy("PO-0003", "", "")];
  test.each([
    ["po-0003", ["PO-0003"]],
    ["rejeki", ["PO-0001"]],
    ["sup-02", ["PO-0002"]],
    ["sup", ["PO-0001", "PO-0002"]],
  ])("purchases filtered by %j", (q, want) => {
    expect(filterPurchases(purchases, q).map((p) => p.no)).toEqual(want);
  });
  test("the supplier is the stored name, else its code, else -", () => {
    expect(purchases.map(supplierLabel)).toEqual(["CV Sumber Rejeki", "SUP-02", "-"]);
  });
});

test.each([
  ["kosong", "red"],
  ["menipis", "amber"],
  ["normal", "green"],
])("status %s is %s", (status, tone) => {
  expect(statusTone(status)).toBe(tone);
});

test("purchase detail lines open and close one by one, several at once", () => {
  let open = toggleOpen(new Set(), "a");
  open = toggleOpen(open, "b");
  expect([...open].sort()).toEqual(["a", "b"]);
  open = toggleOpen(open, "a");
  expect([...open]).toEqual(["b"]);
});
