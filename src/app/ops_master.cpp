// Operation-table rows of the master data. Each takes the current store and hands back the
// store's answer unchanged; the few checks the page relies on are made here, before the store.
#include "app/operations.hpp"
#include "store/pelanggan.hpp"
#include "store/pricing.hpp"
#include "store/produk.hpp"
#include "store/wilayah.hpp"

namespace kel {

void registerMasterOps(Dispatcher& d) {
    // Products and categories.
    d.op("GetProducts", fromStore(Products));
    d.op("SearchProducts", fromStore(SearchProducts));
    d.op("FindExact", fromStore(FindExact));
    // One product with its purchase price, for the document lines that are priced at it.
    d.op("GetProductRow", fromStore(GetProductRow));
    d.op("ListProducts", fromStore(ListProductRows));
    d.op("SaveProduct", fromStore(SaveProduct));
    d.op("DeleteProduct", fromStore(DeleteProduct));
    d.op("ListKategori", fromStore(ListKategori));
    d.op("SaveKategori", fromStore(SaveKategori));
    d.op("DeleteKategori", fromStore(DeleteKategori));

    // Customers, suppliers, users. The save checks are the page's: lengths untrimmed, so a text
    // of blanks passes. Every save of a master record takes, after the record, whether the form
    // was opened for a new one (absent: false, an edit).
    d.op("ListPelanggan", orEmpty(ListPelanggan));
    d.op("SavePelanggan", [](App& a, Pelanggan p, bool baru) -> Result<void> {
        if (p.Kode.empty() || p.Nama.empty()) return fail("kode & nama pelanggan wajib diisi");
        return fromStore(SavePelanggan)(a, p, baru);
    });
    d.op("DeletePelanggan", fromStore(DeletePelanggan));
    d.op("RestorePelanggan", fromStore(RestorePelanggan));
    d.op("ListSupplier", fromStore(ListSupplier));
    d.op("SaveSupplier", [](App& a, SupplierRow r, bool baru) -> Result<void> {
        if (r.Kode.empty() || r.Nama.empty()) return fail("kode & nama supplier wajib diisi");
        return fromStore(SaveSupplier)(a, r, baru);
    });
    d.op("DeleteSupplier", fromStore(DeleteSupplier));
    d.op("ListUsers", fromStore(ListUsers));
    d.op("SaveUser", [](App& a, UserRow u, bool baru) -> Result<void> {
        if (u.Username.empty() || u.Nama.empty()) return fail("username & nama wajib diisi");
        return fromStore(SaveUser)(a, u, baru);
    });
    d.op("DeleteUser", fromStore(DeleteUser));

    // Regions.
    d.op("ListWilayah", fromStore(ListWilayah));
    d.op("SaveWilayah", fromStore(SaveWilayah));
    d.op("DeleteWilayah", fromStore(DeleteWilayah));

    // Price levels, product prices per level, customer levels.
    d.op("ListLevelHarga", orEmpty(ListLevelHarga));
    d.op("SaveLevelHarga", fromStore(SaveLevelHarga));
    d.op("DeleteLevelHarga", fromStore(DeleteLevelHarga));
    d.op("ListHargaLevel", orEmpty(ListHargaLevel));
    d.op("SetHargaLevel", fromStore(SetHargaLevel));
    d.op("DeleteHargaLevel", fromStore(DeleteHargaLevel));
    d.op("ResolvePrice", fromStore(ResolvePrice));
    d.op("ListLevelPelanggan", orEmpty(ListLevelPelanggan));
    d.op("SaveLevelPelanggan", fromStore(SaveLevelPelanggan));
    d.op("DeleteLevelPelanggan", fromStore(DeleteLevelPelanggan));

    // Promotions and the point rule.
    d.op("ListPromosi", orEmpty(ListPromosi));
    d.op("SavePromosi", fromStore(SavePromosi));
    d.op("DeletePromosi", fromStore(DeletePromosi));
    d.op("GetAturanPoin", orEmpty(GetAturanPoin));
    d.op("SetAturanPoin", fromStore(SetAturanPoin));
}

}  // namespace kel
