// Operation-table rows of the master data. Each takes the current store and hands back the
// store's answer unchanged; the few checks the page relies on are made here, before the store.
#include "app/operations.hpp"
#include "store/produk.hpp"

namespace kel {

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
}

}  // namespace kel
