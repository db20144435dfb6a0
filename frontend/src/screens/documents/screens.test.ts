import { describe, expect, test } from "vitest";
import { filterRows } from "../../list";
import { countToSend, footerText } from "./opname";
import { canReceive, creditBadge, paidText, purchaseFilterFields, purchaseStrip, receivedText, showsPayables } from "./pembelian";
import { bonBadge, saleFilterFields, saleItemText, saleKey, saleStrip } from "./penjualan";
import { returFilterFields, returLineValue, returStrip, returTexts, saleRefFromScan } from "./retur";

const TODAY = "2025-03-10";

describe("sales history", () => {
  const sales = [
    { id: "TRX-20250310-0003", no: "TRX-20250310-0003", kasir: "Sari", metode: "KREDIT", caraBayar: "KREDIT", total: 500000, sisa: 400000, jatuhTempo: "2025-03-09", itemCount: 2, qty: 5 },
    { id: "TRX-20250310-0002", no: "", kasir: "Budi", metode: "QRIS", caraBayar: "TUNAI", total: 25000, sisa: 0, itemCount: 0, qty: 3 },
    { id: "TRX-20250310-0001", no: "TRX-20250310-0001", kasir: "Sari", metode: "TUNAI", caraBayar: "", total: 12000, sisa: 0, itemCount: 0, qty: 0 },
  ];

  test.each([
    ["", 3],
    ["0002", 1], // number taken from the id when `no` is missing
    ["budi", 1],
    ["qris", 1],
    ["sari", 2],
    ["kredit", 1],
    ["nothing", 0],
  ])("filter %j shows %d rows", (q, n) => {
    expect(filterRows(sales, q, saleFilterFields)).toHaveLength(n);
  });

  test("the strip sums the rows shown", () => {
    expect(saleStrip(sales)).toEqual({ jumlah: 3, omzet: 537000, sisa: 400000 });
    expect(saleStrip(filterRows(sales, "budi", saleFilterFields))).toEqual({ jumlah: 1, omzet: 25000, sisa: 0 });
  });

  test("item column, badge and detail key", () => {
    expect(sales.map(saleItemText)).toEqual(["2", "3", "—"]);
    expect(bonBadge(sales[0]!, TODAY)).toEqual({ text: "BON LEWAT 2025-03-09", overdue: true });
    expect(bonBadge({ ...sales[0]!, sisa: 0 }, TODAY)).toEqual({ text: "BON", overdue: false });
    expect(bonBadge(sales[1]!, TODAY)).toBeNull();
    expect(saleKey({ id: "", no: "TRX-1" })).toBe("TRX-1");
    expect(saleKey({ id: "TRX-2", no: "TRX-X" })).toBe("TRX-2");
  });
});

describe("purchases", () => {
  const base = { id: "PB-1", no: "PB-1", supplierNama: "CV Maju", total: 115000 };
  test.each([
    ["cash draft", { ...base, status: "DRAFT", caraBayar: "TUNAI", sisa: 115000 }, true, false, null],
    ["credit draft", { ...base, status: "DRAFT", caraBayar: "KREDIT", sisa: 115000, dibayar: 0, jatuhTempo: "2025-04-01" }, true, false, { text: "KREDIT · BELUM", overdue: false }],
    ["credit received, part paid, overdue", { ...base, status: "DITERIMA", caraBayar: "KREDIT", sisa: 100000, dibayar: 15000, jatuhTempo: "2025-03-01" }, false, true, { text: "KREDIT · SEBAGIAN", overdue: true }],
    ["credit received, paid off", { ...base, status: "DITERIMA", caraBayar: "KREDIT", sisa: 0, dibayar: 115000, jatuhTempo: "2025-03-01" }, false, false, { text: "KREDIT · LUNAS", overdue: false }],
    ["cash received", { ...base, status: "DITERIMA", caraBayar: "TUNAI", sisa: 0 }, false, false, null],
  ])("%s", (_n, row, receive, payables, badge) => {
    expect(canReceive(row)).toBe(receive);
    expect(showsPayables(row)).toBe(payables);
    expect(creditBadge(row, TODAY)).toEqual(badge);
  });

  test("filter, strip and banners", () => {
    const rows = [
      { ...base, status: "DRAFT", sisa: 115000 },
      { id: "PB-2", no: "", supplierNama: "UD Sentosa", status: "DITERIMA", total: 50000, sisa: 20000 },
    ];
    expect(filterRows(rows, "pb-2", purchaseFilterFields)).toHaveLength(1);
    expect(filterRows(rows, "sentosa", purchaseFilterFields)).toHaveLength(1);
    expect(filterRows(rows, "draft", purchaseFilterFields)).toHaveLength(1);
    expect(purchaseStrip(rows)).toEqual({ jumlah: 2, total: 165000, sisa: 135000 });
    expect(paidText(0)).toBe("Hutang LUNAS.");
    expect(paidText(-1)).toBe("Hutang LUNAS.");
    expect(paidText(100000)).toBe("Dibayar. Sisa hutang: Rp 100.000");
    expect(receivedText(rows[1]!)).toBe("Diterima: PB-2. stok & mutasi dicatat, harga beli diperbarui.");
  });
});

describe("returns", () => {
  test.each([
    ["PENJUALAN", "Retur Penjualan", "No. Struk", "TRX-...", "Belum ada retur penjualan."],
    ["PEMBELIAN", "Retur Pembelian", "No. PO", "PB-...", "Belum ada retur pembelian."],
  ] as const)("texts of %s", (tipe, title, refLabel, refPlaceholder, empty) => {
    expect(returTexts(tipe)).toEqual({ title, refLabel, refPlaceholder, empty });
  });

  test("filter, strip and line values", () => {
    const rows = [
      { id: "PENJUALAN-20250310-0002", no: "PENJUALAN-20250310-0002", refId: "TRX-20250301-0009", alasan: "barang rusak", total: 12500 },
      { id: "PENJUALAN-20250310-0001", no: "", refId: "", alasan: "salah kirim", total: 2500 },
    ];
    expect(filterRows(rows, "0301", returFilterFields)).toHaveLength(1);
    expect(filterRows(rows, "RUSAK", returFilterFields)).toHaveLength(1);
    expect(filterRows(rows, "0310-0001", returFilterFields)).toHaveLength(1);
    expect(returStrip(rows)).toEqual({ jumlah: 2, total: 15000 });
    expect(returLineValue({ total: 10000, harga: 1, qty: 1 })).toBe(10000);
    expect(returLineValue({ harga: 2500, qty: 3 })).toBe(7500);
    expect(returLineValue({ total: 0, harga: 2500, qty: 3 })).toBe(0);
  });
});

describe("stock counts", () => {
  test.each([
    ["unchanged", "10", 10, null],
    ["a new count", "7", 10, 7],
    ["emptied reads as 0", "", 10, 0],
    ["emptied on a zero line", "", 0, null],
    ["raised", "12", 10, 12],
  ])("%s", (_n, text, stokFisik, want) => {
    expect(countToSend(text, stokFisik)).toBe(want);
  });

  test("footer", () => {
    expect(footerText("SELESAI")).toBe("Sudah disetujui");
    expect(footerText("BERJALAN")).toBe("Isi stok fisik, lalu Setujui");
  });
});

describe("a scanned receipt as a return's reference", () => {
  test.each([
    ["the QR code's text", "TRX-20250310-0003", "TRX-20250310-0003"],
    ["with a symbology prefix and a line end", "]Q1TRX-20250310-0003\r\n", "TRX-20250310-0003"],
    ["lower case from a scanner on another layout", " trx-20250310-10042 ", "TRX-20250310-10042"],
    ["typing in progress is kept", "TRX-2025", "TRX-2025"],
    ["another document is kept", "PB-20250310-0001", "PB-20250310-0001"],
  ])("%s", (_what, scanned, want) => {
    expect(saleRefFromScan(scanned)).toBe(want);
  });
});
