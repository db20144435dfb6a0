#pragma once
// Products and categories: the cashier's short product record, the back office's full record,
// categories, and the operations that read and write the tables produk and kategori.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

// An active product as the cashier lists, searches and adds it to a cart.
struct Product {
    std::string Kode;
    std::string Nama;
    double Harga = 0;  // normal sale price (harga_jual)
    std::string Satuan;
    std::string Barcode;
    int64_t Stok = 0;  // whole units; a fractional stock is cut toward zero
    KEL_FIELDS(Product, F("kode", &Product::Kode), F("nama", &Product::Nama), F("harga", &Product::Harga),
               F("satuan", &Product::Satuan), F("barcode", &Product::Barcode), F("stok", &Product::Stok))
};

// An active product found for the cart, with its price at the cart's price level (`hargaLevel`, as
// ResolvePrice answers it) beside its normal price.
struct PricedProduct : Product {
    double HargaLevel = 0;
    KEL_FIELDS_AFTER(PricedProduct, Product, F("hargaLevel", &PricedProduct::HargaLevel))
};

// Any product, active or not, as the back office edits it.
struct ProductRow {
    std::string Kode;
    std::string Barcode;
    std::string Nama;
    std::string Kategori;  // category name, empty when none
    std::string Satuan;
    double HargaBeli = 0;
    double HargaJual = 0;
    double Stok = 0;
    double StokMin = 0;
    int Aktif = 0;
    KEL_FIELDS(ProductRow, F("kode", &ProductRow::Kode), F("barcode", &ProductRow::Barcode),
               F("nama", &ProductRow::Nama), F("kategori", &ProductRow::Kategori), F("satuan", &ProductRow::Satuan),
               F("hargaBeli", &ProductRow::HargaBeli), F("hargaJual", &ProductRow::HargaJual),
               F("stok", &ProductRow::Stok), F("stokMin", &ProductRow::StokMin), F("aktif", &ProductRow::Aktif))
};

struct KategoriRow {
    std::string Kode;
    std::string Nama;
    int64_t JumlahProduk = 0;  // products of the category, inactive ones included (listing only)
    KEL_FIELDS(KategoriRow, F("kode", &KategoriRow::Kode), F("nama", &KategoriRow::Nama),
               F("jumlahProduk", &KategoriRow::JumlahProduk))
};

// Every active product by name, unbounded.
Result<std::vector<Product>> Products(Store& s);
// Active products whose code or name contains the text (any letter case) or whose barcode is the
// text exactly; at most 200, by name. An empty text lists every active product.
Result<std::vector<Product>> SearchProducts(Store& s, const std::string& query);
// The active product whose code or barcode is the trimmed text; none when there is no such product.
Result<std::optional<Product>> FindExact(Store& s, const std::string& text);
// The same product with its price at the price level, in one statement: a scan at the till costs
// one round trip.
Result<std::optional<PricedProduct>> FindExactPriced(Store& s, const std::string& text, const std::string& levelKode);
// One product, active or not; none when the code matches nothing.
Result<std::optional<ProductRow>> GetProductRow(Store& s, const std::string& kode);
// Products (inactive ones included) whose name, code or barcode contains the text; `limit` below 1
// means 200.
Result<std::vector<ProductRow>> ListProductRows(Store& s, const std::string& query, int limit);
// Inserts or replaces the product with the row's code; a category is found by its name (letter
// case aside) and created only when no category has that name. `baru`: the row comes from a form
// opened for a new product, which never replaces an existing one. Prices up to Rp 1 000 000 000 000
// and stock figures from 0 to 1 000 000 (a stock already below 0 may be saved back unchanged).
// `stokSemula`: the stock the form showed when it was opened. When the row's stock is still that
// figure, the stored stock is kept as it is: tills may have sold the product while the form was
// open, and the form's old figure would put their sales back on the shelf. A stock typed anew is
// written as typed.
Result<void> SaveProduct(Store& s, const ProductRow& p, bool baru = false,
                         std::optional<double> stokSemula = std::nullopt);
// Deactivates the product (products are never removed).
Result<void> DeleteProduct(Store& s, const std::string& kode);

Result<std::vector<KategoriRow>> ListKategori(Store& s);
// Upsert by code; `baru` (a form opened for a new category) refuses a code or a name in use.
Result<void> SaveKategori(Store& s, const KategoriRow& k, bool baru = false);
Result<void> DeleteKategori(Store& s, const std::string& kode);

// The text in upper case, letters outside ASCII included (é → É, ı → I); invalid UTF-8 bytes
// are kept as they are.
std::string upperText(const std::string& s);

// The category code derived from a category name: blanks become "_", letters upper case.
std::string kodeKategori(const std::string& trimmedName);

}  // namespace kel
