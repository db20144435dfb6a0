#pragma once
// Price levels, a product's price per price level, customer levels, promotions and the point
// rule: what the cashier screen loads to price a cart.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

// A price list (retail, wholesale, ...).
struct LevelHarga {
    int64_t ID = 0;
    std::string Kode;
    std::string Nama;
    int Urutan = 0;
    int Aktif = 0;
    KEL_FIELDS(LevelHarga, F("id", &LevelHarga::ID), F("kode", &LevelHarga::Kode), F("nama", &LevelHarga::Nama),
               F("urutan", &LevelHarga::Urutan), F("aktif", &LevelHarga::Aktif))
};

// One product's price at one price level.
struct HargaLevel {
    int64_t ID = 0;
    std::string Produk;
    std::string LevelKode;
    std::string LevelNama;
    double Harga = 0;
    KEL_FIELDS(HargaLevel, F("id", &HargaLevel::ID), F("produkKode", &HargaLevel::Produk),
               F("levelKode", &HargaLevel::LevelKode), F("levelNama", &HargaLevel::LevelNama),
               F("harga", &HargaLevel::Harga))
};

// A group of customers: discount, point multiplier and the price level they buy at.
struct LevelPelanggan {
    int64_t ID = 0;
    std::string Kode;
    std::string Nama;
    int64_t MinPoin = 0;
    double DiskonPersen = 0;
    double PoinMultiplier = 0;
    std::optional<int64_t> HargaLevelID;  // null: no price level of its own
    int Urutan = 0;
    int Aktif = 0;
    KEL_FIELDS(LevelPelanggan, F("id", &LevelPelanggan::ID), F("kode", &LevelPelanggan::Kode),
               F("nama", &LevelPelanggan::Nama), F("minPoin", &LevelPelanggan::MinPoin),
               F("diskonPersen", &LevelPelanggan::DiskonPersen), F("poinMultiplier", &LevelPelanggan::PoinMultiplier),
               F("hargaLevelId", &LevelPelanggan::HargaLevelID), F("urutan", &LevelPelanggan::Urutan),
               F("aktif", &LevelPelanggan::Aktif))
};

// A discount the shop runs for a time.
struct Promosi {
    int64_t ID = 0;
    std::string Kode;
    std::string Nama;
    std::string Tipe;   // PERSEN, NOMINAL or BONUS_QTY
    double Nilai = 0;
    std::string Scope;  // PRODUK, KATEGORI or TOTAL
    std::string ProdukKode;
    std::string Kategori;
    double MinTotal = 0;
    double MinQty = 0;
    std::optional<int64_t> LevelID;  // null: every level
    std::string Dari;    // YYYY-MM-DD HH:MM:SS, empty when open
    std::string Sampai;  // same form, empty when open
    int Aktif = 0;
    KEL_FIELDS(Promosi, F("id", &Promosi::ID), F("kode", &Promosi::Kode), F("nama", &Promosi::Nama),
               F("tipe", &Promosi::Tipe), F("nilai", &Promosi::Nilai), F("scope", &Promosi::Scope),
               F("produkKode", &Promosi::ProdukKode), F("kategori", &Promosi::Kategori),
               F("minTotal", &Promosi::MinTotal), F("minQty", &Promosi::MinQty), F("levelId", &Promosi::LevelID),
               F("dari", &Promosi::Dari), F("sampai", &Promosi::Sampai), F("aktif", &Promosi::Aktif))
};

// How spending earns points and how points convert back to money.
struct AturanPoin {
    int64_t ID = 0;
    double RupiahPerPoin = 0;
    double PoinPerRupiah = 0;
    int Aktif = 0;
    KEL_FIELDS(AturanPoin, F("id", &AturanPoin::ID), F("rupiahPerPoin", &AturanPoin::RupiahPerPoin),
               F("poinPerRupiah", &AturanPoin::PoinPerRupiah), F("aktif", &AturanPoin::Aktif))
};

Result<std::vector<LevelHarga>> ListLevelHarga(Store& s);
Result<void> SaveLevelHarga(Store& s, const LevelHarga& l);
Result<void> DeleteLevelHarga(Store& s, const std::string& kode);

Result<std::vector<HargaLevel>> ListHargaLevel(Store& s, const std::string& produkKode);
Result<void> SetHargaLevel(Store& s, const std::string& produkKode, const std::string& levelKode, double harga);
Result<void> DeleteHargaLevel(Store& s, const std::string& produkKode, const std::string& levelKode);
// The price of the product `p` at a price level as one SQL expression, its one placeholder bound to
// the level's code: the product's own price at that level, else its normal sale price.
inline constexpr const char* kHargaDiLevelSql =
    "COALESCE((SELECT h.harga FROM harga_level h JOIN level_harga l ON l.id = h.level_id "
    "WHERE h.produk_kode = p.kode AND l.kode = ?), p.harga_jual)";

// The product's price at the price level: its own price there, else its normal sale price; 0 for
// an unknown product.
Result<double> ResolvePrice(Store& s, const std::string& produkKode, const std::string& levelKode);

Result<std::vector<LevelPelanggan>> ListLevelPelanggan(Store& s);
Result<void> SaveLevelPelanggan(Store& s, const LevelPelanggan& l);
Result<void> DeleteLevelPelanggan(Store& s, const std::string& kode);

Result<std::vector<Promosi>> ListPromosi(Store& s);
// Refuses a promotion no shop runs: a value below 0, a percent above 100, a minimum total below 0,
// or a start after its end; the page's promotion form shows the same messages before saving.
Result<void> periksaPromosi(const Promosi& p);
Result<void> SavePromosi(Store& s, const Promosi& p);
Result<void> DeletePromosi(Store& s, const std::string& kode);

// The first point rule; the starting rule, active, with id 0 when the table is empty.
Result<AturanPoin> GetAturanPoin(Store& s);
// Changes the first point rule; values of 0 or less take the starting rule's.
Result<void> SetAturanPoin(Store& s, double rupiahPerPoin, double poinPerRupiah);

}  // namespace kel
