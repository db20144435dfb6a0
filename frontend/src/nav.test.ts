import { describe, expect, test } from "vitest";
import {
  FLAT, FOLD_KEY, NAV, f10Target, groupOf, hashFor, itemFor, readFolded, toggleFold, unfoldFor, viewFromHash,
  writeFolded, type KV, type NavKey,
} from "./nav";

class MemoryKV implements KV {
  data = new Map<string, string>();
  getItem(k: string) {
    return this.data.has(k) ? this.data.get(k)! : null;
  }
  setItem(k: string, v: string) {
    this.data.set(k, v);
  }
}

describe("navigation tree", () => {
  test("six groups in order and unique keys", () => {
    expect(NAV.map((g) => g.label)).toEqual(["Utama", "Transaksi", "Stok", "Master Data", "Laporan", "Pengaturan"]);
    const keys = FLAT.map((i) => i.key);
    expect(new Set(keys).size).toBe(keys.length);
    expect(keys[0]).toBe("menu");
    expect(keys).toContain("koneksi");
    expect(keys).toContain("server");
  });
  test.each([
    ["laporan-mutasi", "Laporan", "Mutasi Stok"],
    ["mutasi", "Stok", "Mutasi Stok"],
    ["server", "Master Data", "Server & Sinkronisasi"],
    ["kasir-akses", "Master Data", "Kasir & Hak Akses"],
    ["level-harga", "Master Data", "Level Harga"],
    ["promosi", "Master Data", "Promosi & Poin"],
    ["koneksi", "Pengaturan", "Koneksi Database"],
    ["xyz", "Utama", "Menu Utama"],
  ])("%s is in group %s with label %s", (key, group, label) => {
    expect(groupOf(key)).toBe(group);
    expect(itemFor(key).label).toBe(label);
  });
});

describe("routing by fragment", () => {
  test.each([
    ["#/produk", "produk"],
    ["#produk", "produk"],
    ["/produk", "produk"],
    ["#/xyz", "menu"],
    ["#//produk", "menu"],
    ["#/Produk", "menu"],
    ["", "menu"],
    ["#", "menu"],
    ["#/retur-pembelian", "retur-pembelian"],
    ["#laporan-stok", "laporan-stok"],
  ])("%s opens %s", (hash, view) => {
    expect(viewFromHash(hash)).toBe(view);
  });
  test.each<[string, NavKey, string | null]>([
    ["#/produk", "produk", null],
    ["#produk", "produk", null],
    ["#/menu", "kasir", "/kasir"],
    ["", "menu", "/menu"],
    ["#/xyz", "menu", "/menu"],
  ])("navigating from %s to %s writes %s", (hash, key, want) => {
    expect(hashFor(hash, key)).toBe(want);
  });
  test("F10 goes to the cashier from anywhere and back home from it", () => {
    expect(f10Target("laporan-stok")).toBe("kasir");
    expect(f10Target(f10Target("laporan-stok"))).toBe("menu");
    expect(f10Target("menu")).toBe("kasir");
  });
});

describe("folding", () => {
  test.each([
    ["missing", null, {}],
    ["not JSON", "{oops", {}],
    ["an array", "[true]", {}],
    ["null", "null", {}],
    ["a number", "5", {}],
    ["mixed values", '{"Laporan":true,"Stok":false,"Transaksi":"ya"}', { Laporan: true }],
  ])("stored value %s", (_name, raw, want) => {
    const kv = new MemoryKV();
    if (raw !== null) kv.setItem(FOLD_KEY, raw);
    expect(readFolded(kv)).toEqual(want);
  });
  test("storage that throws counts as empty and ignores writes", () => {
    const bad: KV = {
      getItem() {
        throw new Error("denied");
      },
      setItem() {
        throw new Error("denied");
      },
    };
    expect(readFolded(bad)).toEqual({});
    expect(() => writeFolded(bad, { Laporan: true })).not.toThrow();
    expect(readFolded(null)).toEqual({});
  });
  test("toggle, write and read back", () => {
    const kv = new MemoryKV();
    let f = toggleFold({}, "Laporan");
    writeFolded(kv, f);
    expect(readFolded(kv)).toEqual({ Laporan: true });
    f = toggleFold(readFolded(kv), "Laporan");
    writeFolded(kv, f);
    expect(readFolded(kv)).toEqual({});
  });
  test("navigating into a folded group unfolds it, other groups stay", () => {
    const f = { Laporan: true, Stok: true };
    const after = unfoldFor(f, "terlaris");
    expect(after).toEqual({ Laporan: false, Stok: true });
    expect(f).toEqual({ Laporan: true, Stok: true });
    expect(unfoldFor(f, "produk")).toBe(f);
  });
});
