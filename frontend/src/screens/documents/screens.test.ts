import { describe, expect, test } from "vitest";
import { filterRows } from "../../list";
import { approvalMessage, approvalSummary, bigChange, countToSend, fisikText, footerText } from "./opname";
import { canReceive, creditBadge, paidText, purchaseFilterFields, purchaseStrip, receivedText, showsPayables } from "./pembelian";
import { bonBadge, saleFilterFields, saleItemText, saleKey, saleStrip } from "./penjualan";
import { docLineFor, qtyText, returFilterFields, returLineValue, returStrip, returTexts, saleRefFromScan, sisaText, takenFrom } from "./retur";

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
    ["PENJUALAN", "Retur Penjualan", "No. Struk", "TRX-...", "Belum ada retur penjualan.", "Item penjualan", "tidak ada di struk ini"],
    ["PEMBELIAN", "Retur Pembelian", "No. PO", "PB-...", "Belum ada retur pembelian.", "Item pembelian", "tidak ada di PO ini"],
  ] as const)("texts of %s", (tipe, title, refLabel, refPlaceholder, empty, docLines, notOnDoc) => {
    expect(returTexts(tipe)).toEqual({ title, refLabel, refPlaceholder, empty, docLines, notOnDoc });
  });

  const doc = [
    { kode: "SBN-01", nama: "Sabun", harga: 3700, qty: 3, diretur: 2, sisa: 1 },
    { kode: "BRS", nama: "Beras", harga: 12000, qty: 2.5, diretur: 0, sisa: 2.5 },
  ];

  test.each([
    ["the code as the document has it", "SBN-01", "Sabun"],
    ["in other letters, with blanks", " sbn-01 ", "Sabun"],
    ["not on the document", "MGR", undefined],
    ["nothing typed", "", undefined],
  ])("a line's product on the document: %s", (_n, kode, nama) => {
    expect(docLineFor(doc, kode)?.nama).toBe(nama);
    expect(docLineFor(null, kode)).toBeUndefined();
  });

  test("a document's line taken over brings what is left of it, at its price", () => {
    expect(takenFrom(doc[0]!)).toEqual({ kode: "SBN-01", nama: "Sabun", harga: 3700, qty: 1 });
    expect(sisaText(doc[0]!)).toBe("sisa 1 dari 3");
    expect(sisaText(doc[1]!)).toBe("2,5 bisa diretur");
    expect(qtyText(0.125)).toBe("0,125");
    expect(qtyText(1200)).toBe("1.200");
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
  const notCounted = { stokSistem: 79, stokFisik: 79, selisih: 0 };
  const counted = { stokSistem: 79, stokFisik: 70, selisih: -9 };
  test.each([
    ["left as it was", "", notCounted, undefined],
    ["the system's figure typed", "79", notCounted, undefined],
    ["a new count", "7", notCounted, 7],
    ["0 typed: none on the shelf", "0", notCounted, 0],
    ["a count typed again unchanged", "70", counted, undefined],
    ["a count changed", "71", counted, 71],
    ["a count emptied: not counted any more", "", counted, null],
    ["blanks are empty", "  ", counted, null],
  ])("%s", (_n, text, line, want) => {
    expect(countToSend(text, line)).toBe(want);
  });

  test.each([
    ["not counted shows empty", notCounted, ""],
    ["counted shows its count", counted, "70"],
    ["counted 0 shows 0", { stokSistem: 65, stokFisik: 0, selisih: -65 }, "0"],
  ])("%s", (_n, line, want) => {
    expect(fisikText(line)).toBe(want);
  });

  test.each([
    ["a small difference", { stokSistem: 79, stokFisik: 70, selisih: -9 }, false],
    ["a typo wiping most of it", { stokSistem: 79, stokFisik: 3, selisih: -76 }, true],
    ["exactly half is not more than half", { stokSistem: 10, stokFisik: 5, selisih: -5 }, false],
    ["more than doubled", { stokSistem: 10, stokFisik: 25, selisih: 15 }, true],
    ["found where none was", { stokSistem: 0, stokFisik: 2, selisih: 2 }, true],
    ["unchanged", notCounted, false],
  ])("%s", (_n, line, want) => {
    expect(bigChange(line)).toBe(want);
  });

  test("the confirmation counts the changed lines and their value", () => {
    const items = [
      { stokSistem: 79, stokFisik: 3, selisih: -76, selisihNilai: -904400 },
      { stokSistem: 65, stokFisik: 65, selisih: 0, selisihNilai: 0 },
      { stokSistem: 10, stokFisik: 12, selisih: 2, selisihNilai: 7000 },
    ];
    const s = approvalSummary(items);
    expect(s).toEqual({ lines: 2, nilai: -897400, besar: 1 });
    expect(approvalMessage(s)).toBe(
      "2 baris akan mengubah stok, dengan selisih nilai Rp -897.400. 1 baris berubah lebih dari separuh stoknya (ditandai kuning): periksa lagi sebelum menerapkan.",
    );
    expect(approvalMessage(approvalSummary([items[1]!]))).toBe(
      "Tidak ada stok fisik yang berbeda dari stok sistem. Sesi ini hanya ditutup, stok tidak berubah.",
    );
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
