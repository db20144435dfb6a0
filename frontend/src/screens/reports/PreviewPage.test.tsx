// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { render } from "preact";
import { act } from "preact/test-utils";
import { PreviewPage } from "./PreviewPage";
import type { BagianHalaman, PreviewLaporan } from "../../api";

let root: HTMLDivElement;
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

const doc: PreviewLaporan = {
  jenis: "terlaris",
  judul: "LAPORAN PRODUK TERLARIS",
  periode: "Semua periode",
  kop: { nama: "TOKO MAJU", alamat: "Jl. Mawar 1", telp: "", npwp: "12.345" },
  kpi: [
    { label: "Jumlah Produk", nilai: "2" },
    { label: "Total Omzet", nilai: "Rp 30.000" },
  ],
  halaman: [],
  totalHalaman: 3,
};

const piece = (over: Partial<BagianHalaman>): BagianHalaman => ({
  judul: "Peringkat Produk",
  kolom: ["Kode", "Nama Produk", "Omzet"],
  lebar: [20, 50, 30],
  tipe: ["teks", "teks", "rupiah"],
  baris: [],
  pakaiNomor: false,
  lanjutan: false,
  kosong: false,
  ...over,
});

// Every body row of the page's tables as its cells' texts.
function rows(): string[][] {
  return [...root.querySelectorAll(".a4-part tbody tr")].map((tr) => [...tr.children].map((td) => td.textContent ?? ""));
}

function draw(bagian: BagianHalaman[], nomor = 2) {
  act(() => render(<PreviewPage doc={doc} page={{ nomor, bagian }} />, root));
}

describe("a preview page", () => {
  test("letterhead, headline figures and footer", () => {
    draw([]);
    expect(root.querySelector(".a4-shop-name")!.textContent).toBe("TOKO MAJU");
    expect(root.querySelector(".a4-contact")!.textContent).toBe("Jl. Mawar 1  |  NPWP 12.345");
    expect(root.querySelector(".a4-title")!.textContent).toBe("LAPORAN PRODUK TERLARISPeriode: Semua periode");
    expect([...root.querySelectorAll(".a4-kpi")].map((k) => k.textContent)).toEqual(["Jumlah Produk2", "Total OmzetRp 30.000"]);
    expect([...root.querySelectorAll(".a4-foot span")].map((s) => s.textContent)).toEqual(["TOKO MAJU - Semua periode", "Halaman 2 dari 3"]);
  });

  test.each([
    [
      "numbered rows restart at 1 on the page and the TOTAL row has no number",
      piece({ pakaiNomor: true, lanjutan: true, baris: [[{ teks: "A-1" }, { teks: "Kopi" }, { teks: "Rp 20.000", num: 20000 }], [{ teks: "A-2" }, { teks: "Teh" }, { teks: "Rp 10.000", num: 10000 }]], total: [{ teks: "TOTAL" }, { teks: "2 produk" }, { teks: "Rp 30.000", num: 30000 }] }),
      [["1", "A-1", "Kopi", "Rp 20.000"], ["2", "A-2", "Teh", "Rp 10.000"], ["", "TOTAL", "2 produk", "Rp 30.000"]],
      false,
    ],
    [
      "an empty part shows one line across all columns and no TOTAL row",
      piece({ kosong: true }),
      [["Tidak ada data pada periode ini"]],
      true,
    ],
    [
      "an empty part that carries a TOTAL row shows it under the line",
      piece({ kosong: true, total: [{ teks: "TOTAL" }, { teks: "" }, { teks: "Rp 0", num: 0 }] }),
      [["Tidak ada data pada periode ini"], ["TOTAL", "", "Rp 0"]],
      true,
    ],
    [
      "a row with fewer cells than columns leaves the rest blank",
      piece({ baris: [[{ teks: "A-1" }]] }),
      [["A-1", "", ""]],
      true,
    ],
  ])("%s", (_name, b, want, titled) => {
    draw([b]);
    expect(rows()).toEqual(want);
    expect(root.querySelector(".a4-part-title")?.textContent ?? null).toBe(titled ? "Peringkat Produk" : null);
    const empty = root.querySelector<HTMLTableCellElement>(".a4-empty");
    if (empty) expect(empty.colSpan).toBe(3);
  });

  test("numeric columns are right-aligned, a first column headed Kode is grey, widths follow lebar", () => {
    draw([piece({ pakaiNomor: true, baris: [[{ teks: "A-1" }, { teks: "Kopi" }, { teks: "Rp 20.000", num: 20000 }]] })]);
    expect([...root.querySelectorAll(".a4-part thead th")].map((th) => [th.textContent, th.className])).toEqual([
      ["No", "no"],
      ["Kode", ""],
      ["Nama Produk", ""],
      ["Omzet", "n"],
    ]);
    expect([...root.querySelectorAll(".a4-part tbody td")].map((td) => td.className)).toEqual(["no", "kode", "", "n"]);
    expect([...root.querySelectorAll(".a4-part col")].map((c) => (c as HTMLElement).style.width)).toEqual(["", "20%", "50%", "30%"]);
  });
});
