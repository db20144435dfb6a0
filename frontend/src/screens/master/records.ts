// What new records start with, and the small cell texts of the master-data lists.

export function newProduct() {
  return { kode: "", barcode: "", nama: "", kategori: "", satuan: "Pcs", hargaBeli: 0, hargaJual: 0, stok: 0, stokMin: 10, aktif: 1 };
}

export function newCategory() {
  return { kode: "", nama: "", jumlahProduk: 0 };
}

export function newCustomer() {
  return {
    id: 0, kode: "", nama: "", telepon: "", alamat: "", poin: 0, levelKode: "REGULER", levelNama: "", diskonPersen: 0,
    poinMultiplier: 1, hargaLevelKode: "", wilayahKode: "", wilayahNama: "", wilayahLabel: "", aktif: 1,
  };
}

export function newSupplier() {
  return { id: 0, kode: "", nama: "", telepon: "", alamat: "" };
}

export function newUser() {
  return { id: 0, username: "", nama: "", pin: "", role: "KASIR", aktif: 1 };
}

export function newPriceLevel(nextOrder: number) {
  return { id: 0, kode: "", nama: "", urutan: nextOrder, aktif: 1 };
}

export function newCustomerLevel(nextOrder: number) {
  return {
    id: 0, kode: "", nama: "", minPoin: 0, diskonPersen: 0, poinMultiplier: 1, hargaLevelId: null as number | null,
    urutan: nextOrder, aktif: 1,
  };
}

// The display order for a level added after the given ones: one past the largest.
export function nextOrder(rows: { urutan: number }[] | null | undefined): number {
  return (rows ?? []).reduce((m, r) => Math.max(m, r.urutan), 0) + 1;
}

// A stock at or below its minimum counts as low.
export function stockLow(p: { stok: number; stokMin: number }): boolean {
  return p.stok <= p.stokMin;
}

// One bullet per character of the listed PIN mask; "—" when the user has no PIN.
export function pinDots(pin: string | null | undefined): string {
  return pin ? "•".repeat([...pin].length) : "—";
}

// A customer's level: its name, or its code when the name is missing.
export function customerLevelText(c: { levelNama: string; levelKode: string }): string {
  return c.levelNama || c.levelKode;
}

// Empty cells show a dash.
export function orDash(text: string | null | undefined): string {
  return text ? text : "—";
}
