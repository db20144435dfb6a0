// The routing table: every navigation key has exactly one screen. The record is keyed by NavKey,
// so a key without a screen (or a screen for a key the tree does not have) fails the type check.
// Screens not built yet are mapped to the placeholder by name; each screen replaces its own line.
import type { JSX } from "preact";
import type { NavKey } from "../nav";
import { KasirPlaceholder } from "./KasirPlaceholder";
import { Placeholder } from "./Placeholder";

export const SCREENS: Record<NavKey, () => JSX.Element> = {
  // Utama
  menu: () => <Placeholder view="menu" />,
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
  "laporan-penjualan": () => <Placeholder view="laporan-penjualan" />,
  terlaris: () => <Placeholder view="terlaris" />,
  "laba-rugi": () => <Placeholder view="laba-rugi" />,
  "analisa-wilayah": () => <Placeholder view="analisa-wilayah" />,
  "laporan-stok": () => <Placeholder view="laporan-stok" />,
  "laporan-pembelian": () => <Placeholder view="laporan-pembelian" />,
  "laporan-mutasi": () => <Placeholder view="laporan-mutasi" />,
  // Pengaturan
  toko: () => <Placeholder view="toko" />,
  koneksi: () => <Placeholder view="koneksi" />,
  printer: () => <Placeholder view="printer" />,
  backup: () => <Placeholder view="backup" />,
};
