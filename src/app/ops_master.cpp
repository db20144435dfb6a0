// Operation-table rows of the master data. Each takes the current store and hands back the
// store's answer unchanged; the few checks the page relies on are made here, before the store.
#include "app/operations.hpp"
#include "store/pelanggan.hpp"
#include "store/pricing.hpp"
#include "store/produk.hpp"
#include "store/wilayah.hpp"

namespace kel {

void registerMasterOps(Dispatcher& d) {
    d.constant("RUPIAH_PER_POIN_BAWAAN", kRupiahPerPoinBawaan);
    d.constant("POIN_PER_RUPIAH_BAWAAN", kPoinPerRupiahBawaan);

    // Products and categories.
    d.op("GetProducts", fromStore(Products));
    d.op("SearchProducts", {"query"}, fromStore(SearchProducts));
    d.op("FindExact", {"text"}, fromStore(FindExact));
    // The cashier's scan: the product with its price at the cart's price level in one answer.
    d.op("FindExactPriced", {"text", "levelKode"}, fromStore(FindExactPriced));
    // One product with its purchase price, for the document lines that are priced at it.
    d.op("GetProductRow", {"kode"}, fromStore(GetProductRow));
    d.op("ListProducts", {"query", "limit"}, fromStore(ListProductRows));
    d.op("SaveProduct", {"produk", "baru", "stokSemula"}, fromStore(SaveProduct));
    d.op("DeleteProduct", {"kode"}, fromStore(DeleteProduct));
    d.op("ListKategori", fromStore(ListKategori));
    d.op("SaveKategori", {"kategori", "baru"}, fromStore(SaveKategori));
    d.op("DeleteKategori", {"kode"}, fromStore(DeleteKategori));

    // Customers, suppliers, users. The save checks are the page's: lengths untrimmed, so a text
    // of blanks passes. Every save of a master record takes, after the record, whether the form
    // was opened for a new one (absent: false, an edit).
    d.op("ListPelanggan", fromStore(ListPelanggan));
    d.op("SavePelanggan", {"pelanggan", "baru"}, [](App& a, Pelanggan p, bool baru) -> Result<void> {
        if (p.Kode.empty() || p.Nama.empty()) return fail("kode & nama pelanggan wajib diisi");
        return fromStore(SavePelanggan)(a, p, baru);
    });
    d.op("DeletePelanggan", {"kode"}, fromStore(DeletePelanggan));
    d.op("RestorePelanggan", {"kode"}, fromStore(RestorePelanggan));
    d.op("ListSupplier", fromStore(ListSupplier));
    d.op("SaveSupplier", {"supplier", "baru"}, [](App& a, SupplierRow r, bool baru) -> Result<void> {
        if (r.Kode.empty() || r.Nama.empty()) return fail("kode & nama supplier wajib diisi");
        return fromStore(SaveSupplier)(a, r, baru);
    });
    d.op("DeleteSupplier", {"kode"}, fromStore(DeleteSupplier));
    d.op("ListUsers", fromStore(ListUsers));
    d.op("SaveUser", {"user", "baru"}, [](App& a, UserRow u, bool baru) -> Result<void> {
        if (u.Username.empty() || u.Nama.empty()) return fail("username & nama wajib diisi");
        return fromStore(SaveUser)(a, u, baru);
    });
    d.op("DeleteUser", {"username"}, fromStore(DeleteUser));

    // Regions.
    d.op("ListWilayah", fromStore(ListWilayah));
    d.op("SaveWilayah", {"wilayah", "baru"}, fromStore(SaveWilayah));
    d.op("DeleteWilayah", {"kode"}, fromStore(DeleteWilayah));

    // Price levels, product prices per level, customer levels.
    d.op("ListLevelHarga", fromStore(ListLevelHarga));
    d.op("SaveLevelHarga", {"level"}, fromStore(SaveLevelHarga));
    d.op("DeleteLevelHarga", {"kode"}, fromStore(DeleteLevelHarga));
    d.op("ListHargaLevel", {"produkKode"}, fromStore(ListHargaLevel));
    d.op("SetHargaLevel", {"produkKode", "levelKode", "harga"}, fromStore(SetHargaLevel));
    d.op("DeleteHargaLevel", {"produkKode", "levelKode"}, fromStore(DeleteHargaLevel));
    d.op("ResolvePrice", {"produkKode", "levelKode"}, fromStore(ResolvePrice));
    d.op("ListLevelPelanggan", fromStore(ListLevelPelanggan));
    d.op("SaveLevelPelanggan", {"level"}, fromStore(SaveLevelPelanggan));
    d.op("DeleteLevelPelanggan", {"kode"}, fromStore(DeleteLevelPelanggan));

    // Promotions and the point rule.
    d.op("ListPromosi", fromStore(ListPromosi));
    d.op("SavePromosi", {"promosi"}, fromStore(SavePromosi));
    d.op("DeletePromosi", {"kode"}, fromStore(DeletePromosi));
    d.op("GetAturanPoin", fromStore(GetAturanPoin));
    d.op("SetAturanPoin", {"rupiahPerPoin", "poinPerRupiah"}, fromStore(SetAturanPoin));
}

}  // namespace kel
