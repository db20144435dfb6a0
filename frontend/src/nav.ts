// The navigation tree, address-fragment routing and the sidebar's persisted folding.
import type { ComponentType } from "preact";
import {
  ArrowLeftRight, BadgePercent, Boxes, Calculator, ChartColumn, ClipboardList, Cloud, Crown, Database, DatabaseBackup,
  Factory, Layers, LayoutDashboard, Map as FoldedMap, MapPin, PackagePlus, Printer, Receipt, ScanBarcode, Store, Tags,
  TrendingUp, Undo2, UserCog, Users,
} from "lucide-preact";

export type IconType = ComponentType<{ size?: number | string; strokeWidth?: number | string; class?: string }>;

interface ItemDecl {
  key: string;
  label: string;
  desc: string;
  icon: IconType;
}

// The tree, with its keys kept as literal types: NavKey is the union of every key, so a screen
// registry or a navigate() call naming a key that is not here fails the type check.
const TREE = [
  {
    label: "Utama",
    items: [{ key: "menu", label: "Menu Utama", desc: "Ringkasan omzet, stok, dan akses cepat semua modul", icon: LayoutDashboard }],
  },
  {
    label: "Transaksi",
    items: [
      { key: "kasir", label: "Kasir / POS", desc: "Meja kasir, scan barcode, pembayaran & cetak struk", icon: ScanBarcode },
      { key: "penjualan", label: "Penjualan", desc: "Riwayat transaksi penjualan, cari & cetak ulang struk", icon: Receipt },
      { key: "pembelian", label: "Pembelian", desc: "Pesanan & penerimaan barang dari supplier", icon: PackagePlus },
      { key: "retur-penjualan", label: "Retur Penjualan", desc: "Pengembalian barang oleh pelanggan", icon: Undo2 },
      { key: "retur-pembelian", label: "Retur Pembelian", desc: "Pengembalian barang ke supplier", icon: Undo2 },
    ],
  },
  {
    label: "Stok",
    items: [
      { key: "opname", label: "Stok Opname", desc: "Hitung fisik, bandingkan sistem, setujui selisih", icon: ClipboardList },
      { key: "mutasi", label: "Mutasi Stok", desc: "Jejak audit stok masuk & keluar", icon: ArrowLeftRight },
    ],
  },
  {
    label: "Master Data",
    items: [
      { key: "produk", label: "Produk", desc: "Kode, barcode, harga beli/jual, satuan, stok minimum", icon: Boxes },
      { key: "kategori", label: "Kategori", desc: "Pengelompokan produk untuk filter & laporan", icon: Tags },
      { key: "pelanggan", label: "Pelanggan", desc: "Basis pelanggan, kontak, level & poin loyalitas", icon: Users },
      { key: "wilayah", label: "Wilayah", desc: "Hierarki wilayah 3 tingkat untuk analisa penjualan per daerah", icon: MapPin },
      { key: "supplier", label: "Supplier", desc: "Pemasok barang & riwayat pembelian", icon: Factory },
      { key: "kasir-akses", label: "Kasir & Hak Akses", desc: "User, PIN, dan pembatasan menu", icon: UserCog },
      { key: "level-harga", label: "Level Harga", desc: "Daftar harga eceran, grosir & lainnya, harga khusus per produk", icon: Layers },
      { key: "level-pelanggan", label: "Level Pelanggan", desc: "Diskon, pengali poin & level harga per golongan pelanggan", icon: Crown },
      { key: "promosi", label: "Promosi & Poin", desc: "Diskon produk & total belanja berjangka waktu, aturan poin", icon: BadgePercent },
      { key: "server", label: "Server & Sinkronisasi", desc: "Kirim data penjualan ke server untuk dashboard owner", icon: Cloud },
    ],
  },
  {
    label: "Laporan",
    items: [
      { key: "laporan-penjualan", label: "Laporan Penjualan", desc: "Rekap omzet per periode & per metode bayar", icon: ChartColumn },
      { key: "terlaris", label: "Produk Terlaris", desc: "Peringkat produk berdasarkan omzet", icon: TrendingUp },
      { key: "laba-rugi", label: "Laba Rugi", desc: "Margin kotor penjualan vs harga beli", icon: Calculator },
      { key: "analisa-wilayah", label: "Analisa Wilayah", desc: "Omzet & margin per wilayah, dikelompokkan per tingkat", icon: FoldedMap },
      { key: "laporan-stok", label: "Laporan Stok", desc: "Stok produk, nilai persediaan, stok menipis & kosong", icon: Boxes },
      { key: "laporan-pembelian", label: "Laporan Pembelian", desc: "Rekap pembelian per supplier, status & periode", icon: PackagePlus },
      { key: "laporan-mutasi", label: "Mutasi Stok", desc: "Stok awal, masuk, keluar & akhir per produk", icon: ArrowLeftRight },
    ],
  },
  {
    label: "Pengaturan",
    items: [
      { key: "toko", label: "Toko & Shift", desc: "Identitas toko, PPN, alamat, dan shift kasir", icon: Store },
      { key: "koneksi", label: "Koneksi Database", desc: "Host, port, user & password MySQL, uji koneksi", icon: Database },
      { key: "printer", label: "Printer", desc: "Printer thermal ESC/POS, ukuran kertas, uji cetak", icon: Printer },
      { key: "backup", label: "Backup Data", desc: "Cadangan & pemulihan database toko", icon: DatabaseBackup },
    ],
  },
] as const satisfies readonly { label: string; items: readonly ItemDecl[] }[];

export type NavKey = (typeof TREE)[number]["items"][number]["key"];

export interface NavItem extends ItemDecl {
  key: NavKey;
}

export interface NavGroup {
  label: string;
  items: readonly NavItem[];
}

export const NAV: readonly NavGroup[] = TREE;

// Every item in tree order: what routing and the header look keys up in.
export const FLAT: readonly NavItem[] = NAV.flatMap((g) => g.items);

export const HOME: NavKey = "menu";
const HOME_ITEM: NavItem = TREE[0].items[0];

export function isKey(key: string): key is NavKey {
  return FLAT.some((i) => i.key === key);
}

// The item of a key; a key not in the tree gives the first item.
export function itemFor(key: string): NavItem {
  return FLAT.find((i) => i.key === key) ?? HOME_ITEM;
}

// The label of the group holding a key ("Utama" when none does).
export function groupOf(key: string): string {
  return NAV.find((g) => g.items.some((i) => i.key === key))?.label ?? "Utama";
}

// The fragment with its leading "#" and one optional "/" removed.
export function fragmentKey(hash: string): string {
  let h = hash.startsWith("#") ? hash.slice(1) : hash;
  if (h.startsWith("/")) h = h.slice(1);
  return h;
}

// The view an address fragment names: a known key, else the home view.
export function viewFromHash(hash: string): NavKey {
  const k = fragmentKey(hash);
  return isKey(k) ? k : HOME;
}

// The fragment to write when navigating to `key`, or null when the address already names it.
export function hashFor(currentHash: string, key: NavKey): string | null {
  return fragmentKey(currentHash) === key ? null : "/" + key;
}

// F10 toggles between the cashier and the home view.
export function f10Target(view: NavKey): NavKey {
  return view === "kasir" ? HOME : "kasir";
}

// ---- folding of sidebar groups, persisted in local storage ----

export const FOLD_KEY = "kelantra.sidebar.lipat";
export type Folded = Record<string, boolean>;

export interface KV {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

// The folded-groups object; unreadable or unparsable storage counts as all open.
export function readFolded(storage: KV | null | undefined): Folded {
  try {
    const raw = storage?.getItem(FOLD_KEY);
    if (!raw) return {};
    const v: unknown = JSON.parse(raw);
    if (!v || typeof v !== "object" || Array.isArray(v)) return {};
    const out: Folded = {};
    for (const [k, b] of Object.entries(v)) if (b === true) out[k] = true;
    return out;
  } catch {
    return {};
  }
}

export function writeFolded(storage: KV | null | undefined, folded: Folded): void {
  try {
    storage?.setItem(FOLD_KEY, JSON.stringify(folded));
  } catch {
    // Storage full or forbidden: folding simply is not remembered.
  }
}

export function toggleFold(folded: Folded, group: string): Folded {
  return { ...folded, [group]: !folded[group] };
}

// Opens the group of `view` when it is folded; returns the same object when nothing changes.
export function unfoldFor(folded: Folded, view: string): Folded {
  const g = groupOf(view);
  return folded[g] ? { ...folded, [g]: false } : folded;
}
