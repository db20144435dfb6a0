#include "store/pricing.hpp"

#include "common/clock.hpp"
#include "common/text.hpp"

namespace kel {

namespace {

// Empty or blank texts are stored as NULL, others exactly as given.
std::optional<std::string> nullIfBlank(const std::string& s) {
    if (trim(s).empty()) return std::nullopt;
    return s;
}

}  // namespace

Result<std::vector<LevelHarga>> ListLevelHarga(Store& s) {
    KTRY_SET(auto rows, s.DB().query("SELECT id, kode, nama, urutan, aktif FROM level_harga ORDER BY urutan, kode"));
    std::vector<LevelHarga> out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back(LevelHarga{r.i64(0), r.str(1), r.str(2), static_cast<int>(r.i64(3)), static_cast<int>(r.i64(4))});
    return out;
}

Result<void> SaveLevelHarga(Store& s, const LevelHarga& l) {
    KTRY(s.DB().exec("INSERT INTO level_harga (kode, nama, urutan, aktif) VALUES (?,?,?,?) "
                     "ON DUPLICATE KEY UPDATE nama = VALUES(nama), urutan = VALUES(urutan), aktif = VALUES(aktif)",
                     {l.Kode, l.Nama, l.Urutan, l.Aktif == 1 ? 1 : 0}));
    return {};
}

Result<void> DeleteLevelHarga(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("UPDATE level_harga SET aktif = 0 WHERE kode = ?", {kode}));
    return {};
}

Result<std::vector<HargaLevel>> ListHargaLevel(Store& s, const std::string& produkKode) {
    KTRY_SET(auto rows, s.DB().query("SELECT h.id, h.produk_kode, l.kode, l.nama, h.harga FROM harga_level h "
                                     "JOIN level_harga l ON l.id = h.level_id WHERE h.produk_kode = ? ORDER BY l.urutan",
                                     {produkKode}));
    std::vector<HargaLevel> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(HargaLevel{r.i64(0), r.str(1), r.str(2), r.str(3), r.f64(4)});
    return out;
}

Result<void> SetHargaLevel(Store& s, const std::string& produkKode, const std::string& levelKode, double harga) {
    // One statement: two saves of the same pair leave one row with the later price.
    KTRY(s.DB().exec("INSERT INTO harga_level (produk_kode, level_id, harga) SELECT ?, l.id, ? FROM level_harga l "
                     "WHERE l.kode = ? ON DUPLICATE KEY UPDATE harga = VALUES(harga)",
                     {produkKode, harga, levelKode}));
    return {};
}

Result<void> DeleteHargaLevel(Store& s, const std::string& produkKode, const std::string& levelKode) {
    KTRY(s.DB().exec("DELETE h FROM harga_level h JOIN level_harga l ON l.id = h.level_id "
                     "WHERE h.produk_kode = ? AND l.kode = ?",
                     {produkKode, levelKode}));
    return {};
}

Result<double> ResolvePrice(Store& s, const std::string& produkKode, const std::string& levelKode) {
    KTRY_SET(auto row, s.DB().queryRow("SELECT COALESCE((SELECT h.harga FROM harga_level h JOIN level_harga l "
                                       "ON l.id = h.level_id WHERE h.produk_kode = ? AND l.kode = ?), p.harga_jual) "
                                       "FROM produk p WHERE p.kode = ?",
                                       {produkKode, levelKode, produkKode}));
    if (!row) return 0.0;
    return row->f64(0);
}

Result<std::vector<LevelPelanggan>> ListLevelPelanggan(Store& s) {
    KTRY_SET(auto rows, s.DB().query("SELECT id, kode, nama, min_poin, diskon_persen, poin_multiplier, harga_level_id, "
                                     "urutan, aktif FROM level_pelanggan ORDER BY urutan, kode"));
    std::vector<LevelPelanggan> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        LevelPelanggan l;
        l.ID = r.i64(0);
        l.Kode = r.str(1);
        l.Nama = r.str(2);
        l.MinPoin = r.i64(3);
        l.DiskonPersen = r.f64(4);
        l.PoinMultiplier = r.f64(5);
        l.HargaLevelID = r.optI64(6);
        l.Urutan = static_cast<int>(r.i64(7));
        l.Aktif = static_cast<int>(r.i64(8));
        out.push_back(std::move(l));
    }
    return out;
}

Result<void> SaveLevelPelanggan(Store& s, const LevelPelanggan& l) {
    // A multiplier of 0 would earn no points at all; it is taken as "not set", i.e. 1.
    const double mult = l.PoinMultiplier == 0 ? 1 : l.PoinMultiplier;
    KTRY(s.DB().exec(
        "INSERT INTO level_pelanggan (kode, nama, min_poin, diskon_persen, poin_multiplier, harga_level_id, urutan, "
        "aktif) VALUES (?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE nama = VALUES(nama), min_poin = VALUES(min_poin), "
        "diskon_persen = VALUES(diskon_persen), poin_multiplier = VALUES(poin_multiplier), "
        "harga_level_id = VALUES(harga_level_id), urutan = VALUES(urutan), aktif = VALUES(aktif)",
        {l.Kode, l.Nama, l.MinPoin, l.DiskonPersen, mult, l.HargaLevelID, l.Urutan, l.Aktif == 1 ? 1 : 0}));
    return {};
}

Result<void> DeleteLevelPelanggan(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("UPDATE level_pelanggan SET aktif = 0 WHERE kode = ?", {kode}));
    return {};
}

Result<std::vector<Promosi>> ListPromosi(Store& s) {
    KTRY_SET(auto rows,
             s.DB().query("SELECT id, kode, nama, tipe, nilai, scope, COALESCE(produk_kode,''), COALESCE(kategori,''), "
                          "min_total, min_qty, level_id, COALESCE(DATE_FORMAT(dari,'%Y-%m-%d %H:%i:%s'),''), "
                          "COALESCE(DATE_FORMAT(sampai,'%Y-%m-%d %H:%i:%s'),''), aktif FROM promosi ORDER BY id"));
    std::vector<Promosi> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        Promosi p;
        p.ID = r.i64(0);
        p.Kode = r.str(1);
        p.Nama = r.str(2);
        p.Tipe = r.str(3);
        p.Nilai = r.f64(4);
        p.Scope = r.str(5);
        p.ProdukKode = r.str(6);
        p.Kategori = r.str(7);
        p.MinTotal = r.f64(8);
        p.MinQty = r.f64(9);
        p.LevelID = r.optI64(10);
        p.Dari = r.str(11);
        p.Sampai = r.str(12);
        p.Aktif = static_cast<int>(r.i64(13));
        out.push_back(std::move(p));
    }
    return out;
}

Result<void> SavePromosi(Store& s, const Promosi& p) {
    const std::string scope = trim(p.Scope).empty() ? "TOTAL" : p.Scope;
    KTRY(s.DB().exec(
        "INSERT INTO promosi (kode, nama, tipe, nilai, scope, produk_kode, kategori, min_total, min_qty, level_id, dari, "
        "sampai, aktif, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE nama = VALUES(nama), "
        "tipe = VALUES(tipe), nilai = VALUES(nilai), scope = VALUES(scope), produk_kode = VALUES(produk_kode), "
        "kategori = VALUES(kategori), min_total = VALUES(min_total), min_qty = VALUES(min_qty), "
        "level_id = VALUES(level_id), dari = VALUES(dari), sampai = VALUES(sampai), aktif = VALUES(aktif)",
        {p.Kode, p.Nama, p.Tipe, p.Nilai, scope, nullIfBlank(p.ProdukKode), nullIfBlank(p.Kategori), p.MinTotal,
         p.MinQty, p.LevelID, nullIfBlank(p.Dari), nullIfBlank(p.Sampai), p.Aktif == 1 ? 1 : 0,
         fmtDateTime(clock::now())}));
    return {};
}

Result<void> DeletePromosi(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("UPDATE promosi SET aktif = 0 WHERE kode = ?", {kode}));
    return {};
}

Result<AturanPoin> GetAturanPoin(Store& s) {
    auto row = s.DB().queryRow("SELECT id, rupiah_per_poin, poin_per_rupiah, aktif FROM aturan_poin ORDER BY id LIMIT 1");
    if (!row) return fail(row.error());
    if (!*row) return AturanPoin{0, 10000, 100, 1};
    const auto& r = **row;
    return AturanPoin{r.i64(0), r.f64(1), r.f64(2), static_cast<int>(r.i64(3))};
}

Result<void> SetAturanPoin(Store& s, double rupiahPerPoin, double poinPerRupiah) {
    if (!(rupiahPerPoin > 0)) rupiahPerPoin = 10000;
    if (!(poinPerRupiah > 0)) poinPerRupiah = 100;
    KTRY(s.DB().exec("UPDATE aturan_poin SET rupiah_per_poin = ?, poin_per_rupiah = ? "
                     "WHERE id = (SELECT * FROM (SELECT id FROM aturan_poin ORDER BY id LIMIT 1) t)",
                     {rupiahPerPoin, poinPerRupiah}));
    return {};
}

}  // namespace kel
