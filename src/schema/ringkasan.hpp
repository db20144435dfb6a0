#pragma once
// Tables derived from the shop's own tables, so that frequent questions read a few rows instead of
// the whole catalogue:
//
//   produk_trigram  search keys of the products (schema/trigram.hpp)
//   rekap_*         sales per day, customer and product, the stock ledger per product
//                   (schema/rekap.hpp)
//
// Every change of the rows a derived table is made from writes the derived rows inside its own
// transaction, so they never disagree, also with several tills writing at once. Opening the store
// checks a stamp per group of derived tables (the marks that the tables it is made from and of
// carry in their comments, given to each table the first time it is seen), which a restore or an
// upgrade that makes a table again changes; a group that is missing or does not match is rebuilt
// from its sources, which on a large shop takes a while once and says so.
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "db/db.hpp"
#include "schema/store.hpp"

namespace kel {

// CREATE TABLE statements of the derived tables ({coll} is the table collation), run by migrate.
const std::vector<std::string>& ringkasanSchema();

// Opening: rebuilds every group whose stamp is missing or does not match its tables.
Result<void> siapkanRingkasan(Store& s);
// Rebuilds every group from its sources, whatever the stamps say (after rows were loaded around
// the program).
Result<void> bangunUlangRingkasan(Store& s);

// A product's state as the derived tables see it.
struct KeadaanProduk {
    std::string kode, nama;
    bool aktif = false;
    KEL_FIELDS(KeadaanProduk, F("kode", &KeadaanProduk::kode), F("nama", &KeadaanProduk::nama),
               F("aktif", &KeadaanProduk::aktif))
};
// The search keys follow a product from its old state (none for a new product) to its new one.
// The product row is locked by the caller.
Result<void> catatProduk(db::Tx& tx, const std::optional<KeadaanProduk>& lama, const KeadaanProduk& baru);

}  // namespace kel
