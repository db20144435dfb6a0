// Operation-table rows of the master data. Each takes the current store and hands back the
// store's answer unchanged; the few checks the page relies on are made here, before the store.
#include "app/operations.hpp"
#include "store/pelanggan.hpp"
#include "store/pricing.hpp"
#include "store/produk.hpp"
#include "store/wilayah.hpp"

namespace kel {

namespace {

// The listings the cashier screen loads never fail: without a store, or on a failed query, they
// answer an empty list (or the zero record), and the screen works on without them.
template <class T>
T orEmpty(App& a, const std::function<Result<T>(Store&)>& fn) {
    auto s = a.db();
    if (!s) return T{};
    auto r = fn(**s);
    if (!r) return T{};
    return std::move(*r);
}

}  // namespace

void registerMasterOps(Dispatcher& d) {
    // Products and categories.
    d.op("GetProducts", [](App& a) -> Result<std::vector<Product>> {
        KTRY_SET(auto s, a.db());
        return Products(*s);
    });
    d.op("SearchProducts", [](App& a, std::string q) -> Result<std::vector<Product>> {
        KTRY_SET(auto s, a.db());
        return SearchProducts(*s, q);
    });
    d.op("FindExact", [](App& a, std::string text) -> Result<std::optional<Product>> {
        KTRY_SET(auto s, a.db());
        return FindExact(*s, text);
    });
    d.op("ListProducts", [](App& a, std::string q, int limit) -> Result<std::vector<ProductRow>> {
        KTRY_SET(auto s, a.db());
        return ListProductRows(*s, q, limit);
    });
    d.op("SaveProduct", [](App& a, ProductRow p) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SaveProduct(*s, p);
    });
    d.op("DeleteProduct", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteProduct(*s, kode);
    });
    d.op("ListKategori", [](App& a) -> Result<std::vector<KategoriRow>> {
        KTRY_SET(auto s, a.db());
        return ListKategori(*s);
    });
    d.op("SaveKategori", [](App& a, KategoriRow k) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SaveKategori(*s, k);
    });
    d.op("DeleteKategori", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteKategori(*s, kode);
    });

    // Customers, suppliers, users. The save checks are the page's: lengths untrimmed, so a text
    // of blanks passes.
    d.op("ListPelanggan", [](App& a) {
        auto s = a.db();
        return s ? ListPelanggan(**s) : std::vector<Pelanggan>{};
    });
    d.op("SavePelanggan", [](App& a, Pelanggan p) -> Result<void> {
        if (p.Kode.empty() || p.Nama.empty()) return fail("kode & nama pelanggan wajib diisi");
        KTRY_SET(auto s, a.db());
        return SavePelanggan(*s, p);
    });
    d.op("DeletePelanggan", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeletePelanggan(*s, kode);
    });
    d.op("RestorePelanggan", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return RestorePelanggan(*s, kode);
    });
    d.op("ListSupplier", [](App& a) -> Result<std::vector<SupplierRow>> {
        KTRY_SET(auto s, a.db());
        return ListSupplier(*s);
    });
    d.op("SaveSupplier", [](App& a, SupplierRow r) -> Result<void> {
        if (r.Kode.empty() || r.Nama.empty()) return fail("kode & nama supplier wajib diisi");
        KTRY_SET(auto s, a.db());
        return SaveSupplier(*s, r);
    });
    d.op("DeleteSupplier", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteSupplier(*s, kode);
    });
    d.op("ListUsers", [](App& a) -> Result<std::vector<UserRow>> {
        KTRY_SET(auto s, a.db());
        return ListUsers(*s);
    });
    d.op("SaveUser", [](App& a, UserRow u) -> Result<void> {
        if (u.Username.empty() || u.Nama.empty()) return fail("username & nama wajib diisi");
        KTRY_SET(auto s, a.db());
        return SaveUser(*s, u);
    });
    d.op("DeleteUser", [](App& a, std::string username) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteUser(*s, username);
    });

    // Regions.
    d.op("ListWilayah", [](App& a) -> Result<std::vector<Wilayah>> {
        KTRY_SET(auto s, a.db());
        return ListWilayah(*s);
    });
    d.op("SaveWilayah", [](App& a, Wilayah w) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SaveWilayah(*s, w);
    });
    d.op("DeleteWilayah", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteWilayah(*s, kode);
    });

    // Price levels, product prices per level, customer levels.
    d.op("ListLevelHarga", [](App& a) { return orEmpty<std::vector<LevelHarga>>(a, [](Store& s) { return ListLevelHarga(s); }); });
    d.op("SaveLevelHarga", [](App& a, LevelHarga l) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SaveLevelHarga(*s, l);
    });
    d.op("DeleteLevelHarga", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteLevelHarga(*s, kode);
    });
    d.op("ListHargaLevel", [](App& a, std::string produk) {
        return orEmpty<std::vector<HargaLevel>>(a, [&](Store& s) { return ListHargaLevel(s, produk); });
    });
    d.op("SetHargaLevel", [](App& a, std::string produk, std::string level, double harga) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SetHargaLevel(*s, produk, level, harga);
    });
    d.op("DeleteHargaLevel", [](App& a, std::string produk, std::string level) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteHargaLevel(*s, produk, level);
    });
    d.op("ResolvePrice", [](App& a, std::string produk, std::string level) -> Result<double> {
        KTRY_SET(auto s, a.db());
        return ResolvePrice(*s, produk, level);
    });
    d.op("ListLevelPelanggan", [](App& a) {
        return orEmpty<std::vector<LevelPelanggan>>(a, [](Store& s) { return ListLevelPelanggan(s); });
    });
    d.op("SaveLevelPelanggan", [](App& a, LevelPelanggan l) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SaveLevelPelanggan(*s, l);
    });
    d.op("DeleteLevelPelanggan", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeleteLevelPelanggan(*s, kode);
    });

    // Promotions and the point rule.
    d.op("ListPromosi", [](App& a) { return orEmpty<std::vector<Promosi>>(a, [](Store& s) { return ListPromosi(s); }); });
    d.op("SavePromosi", [](App& a, Promosi p) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SavePromosi(*s, p);
    });
    d.op("DeletePromosi", [](App& a, std::string kode) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return DeletePromosi(*s, kode);
    });
    d.op("GetAturanPoin", [](App& a) { return orEmpty<AturanPoin>(a, [](Store& s) { return GetAturanPoin(s); }); });
    d.op("SetAturanPoin", [](App& a, double rupiahPerPoin, double poinPerRupiah) -> Result<void> {
        KTRY_SET(auto s, a.db());
        return SetAturanPoin(*s, rupiahPerPoin, poinPerRupiah);
    });
}

}  // namespace kel
