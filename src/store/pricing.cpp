/*
 * Stores and reads what the cashier screen prices a cart with: price levels, per-product level
 * prices, customer levels, promotions and the point rule. Saves are upserts, so an insert that
 * collides with an existing key updates that row instead. Deleting a level or promotion only
 * clears `aktif` and keeps the row, while a product's level price is really deleted. ResolvePrice
 * and kHargaDiLevelSql share one fallback: the product's price at the level, else its normal sale
 * price. Promotions pass periksaPromosi before they are written.
 */
#include "store/pricing.hpp"

#include <cmath>

#include "common/clock.hpp"
#include "common/text.hpp"

namespace kel {

namespace {

// Empty or blank texts are stored as NULL, others exactly as given.
std::optional<std::string> nullIfBlank(const std::string& s) {
    // Only the blank test uses the trimmed text. A non-blank value keeps its surrounding spaces.
    if (trim(s).empty()) return std::nullopt;
    return s;
}

// A window end in the forms the page writes (YYYY-MM-DD, then optionally " HH:MM" or " HH:MM:SS",
// "T" in place of the blank) as YYYY-MM-DD HH:MM:SS, which compares as text in time order; nothing
// for another form (the database judges that one when it stores it).
std::optional<std::string> waktuPromo(const std::string& s) {
    // For example, "YYYY-MM-DDT08:30" (16 characters) becomes "YYYY-MM-DD 08:30:00".
    const std::string t = trim(s);
    if (t.size() < 10 || !isDateYMD(std::string_view(t).substr(0, 10))) return std::nullopt;
    // A bare date is taken as midnight, so as an end it falls before any time later that same day.
    if (t.size() == 10) return t + " 00:00:00";
    if ((t.size() != 16 && t.size() != 19) || (t[10] != ' ' && t[10] != 'T')) return std::nullopt;
    // Putting a blank at index 10 turns the "T" form into the blank form.
    std::string w = t.substr(0, 10) + " " + t.substr(11);
    if (w.size() == 16) w += ":00";
    // These positions are the hour, minute and second digits. Only digits are checked, not their
    // ranges.
    for (size_t i : {11u, 12u, 14u, 15u, 17u, 18u})
        if (w[i] < '0' || w[i] > '9') return std::nullopt;
    if (w[13] != ':' || w[16] != ':') return std::nullopt;
    return w;
}

}  // namespace

Result<void> periksaPromosi(const Promosi& p) {
    // The form `!isfinite || < 0` also refuses NaN.
    if (!std::isfinite(p.Nilai) || p.Nilai < 0) return fail("nilai promosi tidak boleh negatif");
    // The 100 cap applies only to PERSEN. Other types are bounded only below.
    if (p.Tipe == "PERSEN" && p.Nilai > 100) return fail("diskon persen tidak boleh lebih dari 100%");
    if (!std::isfinite(p.MinTotal) || p.MinTotal < 0) return fail("minimal belanja tidak boleh negatif");
    const auto dari = waktuPromo(p.Dari), sampai = waktuPromo(p.Sampai);
    // Ends are compared only when both parse. An open or unreadable end skips the order check.
    // Comparing as text works because both share one fixed-width form.
    if (dari && sampai && *dari > *sampai) return fail("akhir berlaku tidak boleh sebelum mulai berlaku");
    return {};
}

Result<std::vector<LevelHarga>> ListLevelHarga(Store& s) {
    return s.DB().query<LevelHarga>("SELECT id, kode, nama, urutan, aktif FROM level_harga ORDER BY urutan, kode");
}

Result<void> SaveLevelHarga(Store& s, const LevelHarga& l) {
    KTRY(s.DB().exec("INSERT INTO level_harga (kode, nama, urutan, aktif) VALUES (?,?,?,?) "
                     "ON DUPLICATE KEY UPDATE nama = VALUES(nama), urutan = VALUES(urutan), aktif = VALUES(aktif)",
                     {l.Kode, l.Nama, l.Urutan, l.Aktif == 1 ? 1 : 0}));
    return {};
}

Result<void> DeleteLevelHarga(Store& s, const std::string& kode) {
    // The row stays. ListHargaLevel and kHargaDiLevelSql do not filter on aktif, so prices at this
    // level still show and still apply.
    KTRY(s.DB().exec("UPDATE level_harga SET aktif = 0 WHERE kode = ?", {kode}));
    return {};
}

Result<std::vector<HargaLevel>> ListHargaLevel(Store& s, const std::string& produkKode) {
    return s.DB().query<HargaLevel>("SELECT h.id, h.produk_kode AS produkKode, l.kode AS levelKode, l.nama AS levelNama, "
                                    "h.harga FROM harga_level h JOIN level_harga l ON l.id = h.level_id "
                                    "WHERE h.produk_kode = ? ORDER BY l.urutan",
                                    {produkKode});
}

// With an unknown level code the SELECT yields no row, so nothing is written and the call still
// succeeds.
Result<void> SetHargaLevel(Store& s, const std::string& produkKode, const std::string& levelKode, double harga) {
    // One statement: two saves of the same pair leave one row with the later price.
    KTRY(s.DB().exec("INSERT INTO harga_level (produk_kode, level_id, harga) SELECT ?, l.id, ? FROM level_harga l "
                     "WHERE l.kode = ? ON DUPLICATE KEY UPDATE harga = VALUES(harga)",
                     {produkKode, harga, levelKode}));
    return {};
}

Result<void> DeleteHargaLevel(Store& s, const std::string& produkKode, const std::string& levelKode) {
    // An unknown product or level deletes nothing, without an error.
    KTRY(s.DB().exec("DELETE h FROM harga_level h JOIN level_harga l ON l.id = h.level_id "
                     "WHERE h.produk_kode = ? AND l.kode = ?",
                     {produkKode, levelKode}));
    return {};
}

Result<double> ResolvePrice(Store& s, const std::string& produkKode, const std::string& levelKode) {
    // Bind order follows the placeholders: the level code for kHargaDiLevelSql's subquery comes
    // before the product code of the WHERE.
    KTRY_SET(auto row, s.DB().queryRow(std::string("SELECT ") + kHargaDiLevelSql + " FROM produk p WHERE p.kode = ?",
                                       {levelKode, produkKode}));
    // No row means no product has that code. The answer is 0, not a failure.
    if (!row) return 0.0;
    return row->f64(0);
}

Result<std::vector<LevelPelanggan>> ListLevelPelanggan(Store& s) {
    return s.DB().query<LevelPelanggan>("SELECT id, kode, nama, min_poin AS minPoin, diskon_persen AS diskonPersen, "
                                        "poin_multiplier AS poinMultiplier, harga_level_id AS hargaLevelId, urutan, aktif "
                                        "FROM level_pelanggan ORDER BY urutan, kode");
}

Result<void> SaveLevelPelanggan(Store& s, const LevelPelanggan& l) {
    // A multiplier of 0 would earn no points at all; it is taken as "not set", i.e. 1.
    const double mult = l.PoinMultiplier == 0 ? 1 : l.PoinMultiplier;
    // Aktif is normalised to 0 or 1, as for price levels.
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
    // NULL texts come back as empty strings, and window ends come back in the same form waktuPromo
    // produces.
    return s.DB().query<Promosi>(
        "SELECT id, kode, nama, tipe, nilai, scope, COALESCE(produk_kode,'') AS produkKode, "
        "COALESCE(kategori,'') AS kategori, min_total AS minTotal, min_qty AS minQty, level_id AS levelId, "
        "COALESCE(DATE_FORMAT(dari,'%Y-%m-%d %H:%i:%s'),'') AS dari, "
        "COALESCE(DATE_FORMAT(sampai,'%Y-%m-%d %H:%i:%s'),'') AS sampai, aktif FROM promosi ORDER BY id");
}

Result<void> SavePromosi(Store& s, const Promosi& p) {
    KTRY(periksaPromosi(p));
    // A blank scope is stored as TOTAL. Any other scope is stored untrimmed.
    const std::string scope = trim(p.Scope).empty() ? "TOTAL" : p.Scope;
    // created_at is not in the update part, so a re-save keeps the first time. Non-blank window
    // ends are stored as typed, not as normalised by waktuPromo.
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
    KTRY_SET(auto row, s.DB().queryRow<AturanPoin>("SELECT id, rupiah_per_poin AS rupiahPerPoin, "
                                                   "poin_per_rupiah AS poinPerRupiah, aktif FROM aturan_poin "
                                                   "ORDER BY id LIMIT 1"));
    if (!row) return AturanPoin{0, kRupiahPerPoinBawaan, kPoinPerRupiahBawaan, 1};
    return *row;
}

Result<void> SetAturanPoin(Store& s, double rupiahPerPoin, double poinPerRupiah) {
    // `!(x > 0)` also catches NaN, which `x <= 0` would let through.
    if (!(rupiahPerPoin > 0)) rupiahPerPoin = kRupiahPerPoinBawaan;
    if (!(poinPerRupiah > 0)) poinPerRupiah = kPoinPerRupiahBawaan;
    // MySQL refuses the updated table in its own subquery, so the id is read through the derived
    // table t. On an empty table nothing is updated, no error occurs, and GetAturanPoin keeps
    // answering the starting rule.
    KTRY(s.DB().exec("UPDATE aturan_poin SET rupiah_per_poin = ?, poin_per_rupiah = ? "
                     "WHERE id = (SELECT * FROM (SELECT id FROM aturan_poin ORDER BY id LIMIT 1) t)",
                     {rupiahPerPoin, poinPerRupiah}));
    return {};
}

}  // namespace kel
