// The routing table: every navigation key has exactly one screen. The record is keyed by NavKey,
// so a key without a screen (or a screen for a key the tree does not have) fails the type check.
import type { JSX } from "preact";
import type { NavKey } from "../nav";
import { Kasir } from "./cashier/Kasir";
import { Purchases } from "./documents/Purchases";
import { Returns } from "./documents/Returns";
import { SalesHistory } from "./documents/SalesHistory";
import { StockCounts } from "./documents/StockCounts";
import { StockLedger } from "./documents/StockLedger";
import {
  KategoriScreen, LevelHargaScreen, LevelPelangganScreen, PelangganScreen, ProdukScreen, PromosiScreen, SupplierScreen,
  UsersScreen, WilayahScreen,
} from "./master";
import { AnalisaWilayah } from "./reports/AnalisaWilayah";
import { Home } from "./reports/Home";
import { PeriodReport } from "./reports/PeriodReport";
import { LaporanMutasiScreen, LaporanPembelianScreen, LaporanStokScreen } from "./reports/StockReports";
import { Backup } from "./settings/Backup";
import { Koneksi } from "./settings/Koneksi";
import { PrinterScreen } from "./settings/PrinterScreen";
import { Server } from "./settings/Server";
import { Toko } from "./settings/Toko";

export const SCREENS: Record<NavKey, () => JSX.Element> = {
  // Utama
  menu: () => <Home />,
  // Transaksi
  kasir: () => <Kasir />,
  penjualan: () => <SalesHistory />,
  pembelian: () => <Purchases />,
  "retur-penjualan": () => <Returns key="PENJUALAN" tipe="PENJUALAN" />,
  "retur-pembelian": () => <Returns key="PEMBELIAN" tipe="PEMBELIAN" />,
  // Stok
  opname: () => <StockCounts />,
  mutasi: () => <StockLedger />,
  // Master Data
  produk: () => <ProdukScreen />,
  kategori: () => <KategoriScreen />,
  pelanggan: () => <PelangganScreen />,
  wilayah: () => <WilayahScreen />,
  supplier: () => <SupplierScreen />,
  "kasir-akses": () => <UsersScreen />,
  "level-harga": () => <LevelHargaScreen />,
  "level-pelanggan": () => <LevelPelangganScreen />,
  promosi: () => <PromosiScreen />,
  server: () => <Server />,
  // Laporan
  "laporan-penjualan": () => <PeriodReport kind="laporan-penjualan" />,
  terlaris: () => <PeriodReport kind="terlaris" />,
  "laba-rugi": () => <PeriodReport kind="laba-rugi" />,
  "analisa-wilayah": () => <AnalisaWilayah />,
  "laporan-stok": () => <LaporanStokScreen />,
  "laporan-pembelian": () => <LaporanPembelianScreen />,
  "laporan-mutasi": () => <LaporanMutasiScreen />,
  // Pengaturan
  toko: () => <Toko />,
  koneksi: () => <Koneksi />,
  printer: () => <PrinterScreen />,
  backup: () => <Backup />,
};
