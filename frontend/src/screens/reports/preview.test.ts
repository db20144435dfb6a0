import { describe, expect, test } from "vitest";
import type { PreviewLaporan } from "../../api";
import { columnShares, contactLine, footerLeft, footerRight, isNumericType } from "./preview";
import { downloadHref, exportMessage, fileName } from "./exports";

describe("letterhead contact line", () => {
  test.each([
    [{ alamat: "Jl. Mawar 1", telp: "0812", npwp: "01.234" }, "Jl. Mawar 1  |  Telp. 0812  |  NPWP 01.234"],
    [{ alamat: "", telp: "0812", npwp: "" }, "Telp. 0812"],
    [{ alamat: "Jl. Mawar 1", telp: "", npwp: "01.234" }, "Jl. Mawar 1  |  NPWP 01.234"],
    [{ alamat: "", telp: "", npwp: "" }, ""],
  ])("%j", (k, want) => {
    expect(contactLine({ nama: "TOKO", ...k })).toBe(want);
  });
});

describe("columns", () => {
  test.each([
    [[30, 25, 45], 3, [30, 25, 45]],
    [[16, 44, 12, 16, 16], 5, [15.384615, 42.307692, 11.538462, 15.384615, 15.384615]],
    [[0, 0], 2, [50, 50]],
    [[], 4, [25, 25, 25, 25]],
    [[10], 2, [100, 0]], // a missing width counts as none
  ])("widths %j of %d columns", (lebar, n, want) => {
    expect(columnShares(lebar, n).map((g) => Math.round(g * 1e5) / 1e5)).toEqual(want.map((w) => Math.round(w * 1e5) / 1e5));
  });
  test.each([
    ["angka", true],
    ["rupiah", true],
    ["persen", true],
    ["teks", false],
    [undefined, false],
  ])("type %s is numeric: %s", (tipe, want) => {
    expect(isNumericType(tipe)).toBe(want);
  });
});

test("page footer", () => {
  const p = { kop: { nama: "TOKO MAJU", alamat: "", telp: "", npwp: "" }, periode: "2026-12-01 s.d. 2026-12-16" } as PreviewLaporan;
  expect(footerLeft(p)).toBe("TOKO MAJU - 2026-12-01 s.d. 2026-12-16");
  expect(footerRight(2, 3)).toBe("Halaman 2 dari 3");
});

describe("export files", () => {
  test.each([
    ["/home/kasir/.local/share/Kelantra/laporan/Laba-Rugi_20261216-101500.pdf", "Laba-Rugi_20261216-101500.pdf"],
    ["C:\\ProgramData\\Kelantra\\laporan\\Laporan_20250305-143012.xlsx", "Laporan_20250305-143012.xlsx"],
    ["Produk-Terlaris_20261216-101500.pdf", "Produk-Terlaris_20261216-101500.pdf"],
  ])("%s is the file %s", (path, name) => {
    expect(fileName(path)).toBe(name);
    expect(downloadHref(path)).toBe("/files/laporan/" + name);
  });
  test("a name with characters an address cannot carry is encoded", () => {
    expect(downloadHref("/x/laporan/Rekap #1 100%.pdf")).toBe("/files/laporan/Rekap%20%231%20100%25.pdf");
  });
  test("the window names the path, a browser the file it downloads", () => {
    const path = "/data/laporan/Laporan-Penjualan_20261216-101500.pdf";
    expect(exportMessage("PDF", path, false)).toBe("PDF dibuat: " + path);
    expect(exportMessage("Excel", path.replace(".pdf", ".xlsx"), true)).toBe("Excel dibuat: Laporan-Penjualan_20261216-101500.xlsx");
  });
});
