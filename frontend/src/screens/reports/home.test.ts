import { describe, expect, test } from "vitest";
import type { DashboardStats } from "../../api";
import { barHeight, dashboardCards, grafikBars, moduleGroups, moduleHint, topBarWidth } from "./home";

describe("seven-day bar heights", () => {
  test.each([
    // omzet, largest omzet of the week, height in percent
    [500_000, 500_000, 100],
    [250_000, 500_000, 50],
    [10_000, 500_000, 3], // 2 % is raised to the 3 % minimum of a day with sales
    [15_000, 500_000, 3],
    [16_000, 500_000, 3.2],
    [0, 500_000, 0.8],
    [0, 0, 0.8],
    [0.5, 0.5, 50], // the largest counts as at least 1
    [1, 0.5, 100],
    [-2_000, 500_000, 0.8], // a negative day (returns outweighing sales) draws like an empty one
  ])("omzet %d of largest %d is %d %%", (omzet, largest, want) => {
    expect(barHeight(omzet, largest)).toBeCloseTo(want, 6);
  });

  test("a week without sales gives seven 0.8 % bars, only the last one today", () => {
    const week = ["10", "11", "12", "13", "14", "15", "16"].map((hari) => ({ hari, tanggal: `2026-12-${hari}`, omzet: 0, trx: 0 }));
    const bars = grafikBars(week);
    expect(bars.map((b) => b.height)).toEqual(Array(7).fill(0.8));
    expect(bars.map((b) => b.today)).toEqual([false, false, false, false, false, false, true]);
  });

  test("heights are relative to the best day of the week and the tooltip reads date, money and count", () => {
    const bars = grafikBars([
      { hari: "30", tanggal: "2026-11-30", omzet: 1_250_000, trx: 12 },
      { hari: "01", tanggal: "2026-12-01", omzet: 2_500_000, trx: 1234 },
    ]);
    expect(bars.map((b) => b.height)).toEqual([50, 100]);
    expect(bars[1]?.tooltip).toBe("2026-12-01 · Rp 2.500.000 · 1.234 trx");
    expect(grafikBars([])).toEqual([]);
  });
});

describe("best-seller bar widths", () => {
  test.each([
    [900_000, 900_000, 100], // a single row draws at 100 %
    [450_000, 900_000, 50],
    [9_000, 900_000, 4], // 1 % is raised to 4 %
    [0, 0, 4],
    [5, 0, 4],
  ])("total %d against the first %d is %d %%", (total, first, want) => {
    expect(topBarWidth(total, first)).toBeCloseTo(want, 6);
  });
});

const stats: DashboardStats = {
  tanggal: "2026-12-16",
  trxHariIni: 3,
  omzetHariIni: 187_500,
  masukHariIni: 200_000,
  kembaliHariIni: 12_500,
  rataTrx: 62_500,
  omzet7Hari: 700_001,
  totalProduk: 1520,
  stokMenipis: 2,
  holdAktif: 1,
  nilaiPersediaan: 0,
  grafik: [],
  topProduk: [],
  stokRendah: [],
};

describe("dashboard cards", () => {
  test("values and captions follow the answer", () => {
    expect(dashboardCards(stats).map((c) => [c.label, c.value, c.caption, c.alert])).toEqual([
      ["Omzet Hari Ini", "Rp 187.500", "3 transaksi selesai", false],
      // 200.000 tendered, 12.500 given back as change: the drawer kept 187.500.
      ["Rata-rata / Transaksi", "Rp 62.500", "Uang masuk Rp 187.500", false],
      ["Omzet 7 Hari", "Rp 700.001", "Rata Rp 100.000 / hari", false],
      ["Perlu Perhatian", "2 produk", "1.520 produk aktif · 1 hold", true],
    ]);
  });

  test("no low stock is no alert; before the answer every card reads — and memuat...", () => {
    expect(dashboardCards({ ...stats, stokMenipis: 0 }).map((c) => c.alert)).toEqual([false, false, false, false]);
    for (const c of dashboardCards(null)) expect([c.value, c.caption, c.alert]).toEqual(["—", "memuat...", false]);
  });
});

describe("module tiles", () => {
  test("every navigation group but the home one, with the count of all items", () => {
    expect(moduleGroups().map((g) => g.label)).toEqual(["Transaksi", "Stok", "Master Data", "Laporan", "Pengaturan"]);
    expect(moduleHint()).toBe("29 menu terdaftar");
  });
});
