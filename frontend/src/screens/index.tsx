// The routing table: every navigation key has exactly one screen. The record is keyed by NavKey,
// so a key without a screen (or a screen for a key the tree does not have) fails the type check.
// Screens not built yet are mapped to the placeholder by name; each screen replaces its own line.
import type { JSX } from "preact";
import type { NavKey } from "../nav";
import { KasirPlaceholder } from "./KasirPlaceholder";
import { Placeholder } from "./Placeholder";
import { AnalisaWilayah } from "./reports/AnalisaWilayah";
import { Home } from "./reports/Home";
import { PeriodReport } from "./reports/PeriodReport";
import { LaporanMutasiScreen, LaporanPembelianScreen, LaporanStokScreen } from "./reports/StockReports";

export const SCREENS: Record<NavKey, () => JSX.Element> = {
  // Utama
  menu: () => <Home />,
  // Transaksi
  kasir: () => <KasirPlaceholder />,
  penjualan: () => <Placeholder view="penjualan" />,
  pembelian: () => <Placeholder view="pembelian" />,
  "retur-penjualan": () => <Placeholder view="retur-penjualan" />,
  "retur-pembelian": () => <Placeholder view="retur-pembelian" />,
  // Stok
  opname: () => <Placeholder view="opname" />,
  mutasi: () => <Placeholder view="mutasi" />,
  // Master Data
  produk: () => <Placeholder view="produk" />,
  kategori: () => <Placeholder view="kategori" />,
  pelanggan: () => <Placeholder view="pelanggan" />,
  wilayah: () => <Placeholder view="wilayah" />,
  supplier: () => <Placeholder view="supplier" />,
  "kasir-akses": () => <Placeholder view="kasir-akses" />,
  server: () => <Placeholder view="server" />,
  // Laporan
  "laporan-penjualan": () => <PeriodReport kind="laporan-penjualan" />,
  terlaris: () => <PeriodReport kind="terlaris" />,
  "laba-rugi": () => <PeriodReport kind="laba-rugi" />,
  "analisa-wilayah": () => <AnalisaWilayah />,
  "laporan-stok": () => <LaporanStokScreen />,
  "laporan-pembelian": () => <LaporanPembelianScreen />,
  "laporan-mutasi": () => <LaporanMutasiScreen />,
  // Pengaturan
  toko: () => <Placeholder view="toko" />,
  koneksi: () => <Placeholder view="koneksi" />,
  printer: () => <Placeholder view="printer" />,
  backup: () => <Placeholder view="backup" />,
};
