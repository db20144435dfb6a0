import { describe, expect, test } from "vitest";
import type { AnalisaWilayah, WilayahStat } from "../../api";
import { LEVEL_OPTIONS, emptyText, rowCount, shares, tanpaWilayahNote } from "./wilayah";

const stat = (nama: string, omzet: number, extra: Partial<WilayahStat> = {}): WilayahStat => ({
  wilayahId: 1,
  kode: "",
  nama,
  level: 2,
  induk: "",
  trx: 1,
  omzet,
  hpp: 0,
  margin: omzet,
  marginPct: 100,
  rataTransaksi: omzet,
  jumlahPelanggan: 1,
  ...extra,
});

const analisa = (baris: WilayahStat[], tanpa: WilayahStat | null, totalOmzet: number): AnalisaWilayah => ({
  dari: "",
  sampai: "",
  level: 2,
  levelNama: "Wilayah Tingkat 2",
  totalTrx: 0,
  totalOmzet,
  totalHPP: 0,
  totalMargin: 0,
  marginPct: 0,
  baris,
  tanpaWilayah: tanpa,
});

describe("row count", () => {
  test.each([
    ["nothing loaded", undefined, 0],
    ["no rows", analisa([], null, 0), 0],
    ["only customers without region", analisa([], stat("Tidak Ditentukan", 5000), 5000), 1],
    ["two regions", analisa([stat("Kota A", 1), stat("Kota B", 1)], null, 2), 2],
    ["two regions and the extra row", analisa([stat("Kota A", 1), stat("Kota B", 1)], stat("Tidak Ditentukan", 1), 3), 3],
  ])("%s: %d", (_name, a, want) => {
    expect(rowCount(a)).toBe(want);
  });
});

describe("share bars", () => {
  test("each row's share of the total, the extra row last", () => {
    const a = analisa([stat("Kota A", 600_000), stat("Kota B", 300_000)], stat("Tidak Ditentukan", 100_000), 1_000_000);
    expect(shares(a).map((s) => [s.nama, s.pct, s.width, s.text, s.tanpa])).toEqual([
      ["Kota A", 60, 60, "60,0%", false],
      ["Kota B", 30, 30, "30,0%", false],
      ["Tidak Ditentukan", 10, 10, "10,0%", true],
    ]);
  });
  test.each([
    // omzet of the row, total omzet, width, text
    [1, 1_000_000, 0.5, "0,0%"], // a sliver stays visible
    [12_360, 100_000, 12.36, "12,4%"],
    [0, 100_000, 0, "0,0%"],
    [-5_000, 100_000, 0, "0,0%"], // a region with net returns draws no bar
    [5_000, 0, 0, "0,0%"],
  ])("omzet %d of %d draws %d %% (%s)", (omzet, total, width, text) => {
    const [s] = shares(analisa([stat("X", omzet)], null, total));
    expect(s?.width).toBeCloseTo(width, 6);
    expect(s?.text).toBe(text);
  });
});

describe("texts", () => {
  test("level choices read the level name without its leading 'Wilayah '", () => {
    expect(LEVEL_OPTIONS.map((o) => o.label)).toEqual(["Tingkat: Tingkat 1", "Tingkat: Tingkat 2", "Tingkat: Tingkat 3"]);
  });
  test.each([
    ["", "", "Belum ada penjualan pada periode ini."],
    ["2026-12-01", "", "Belum ada penjualan pada periode tersebut."],
    ["", "2026-12-31", "Belum ada penjualan pada periode tersebut."],
  ])("empty text for %j to %j", (dari, sampai, want) => {
    expect(emptyText(dari, sampai)).toBe(want);
  });
  test("note about customers without a region", () => {
    expect(tanpaWilayahNote(stat("Tidak Ditentukan", 1_250_000, { jumlahPelanggan: 3 }))).toBe(
      "Ada 3 pelanggan tanpa wilayah dengan omzet Rp 1.250.000. Lengkapi di Master Data › Pelanggan supaya masuk hitungan per wilayah.",
    );
  });
});
