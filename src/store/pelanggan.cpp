#include "store/pelanggan.hpp"

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/pin.hpp"
#include "common/text.hpp"

namespace kel {

std::vector<Pelanggan> ListPelanggan(Store& s) {
    auto rows = s.DB().query(
        "SELECT p.id, p.kode, p.nama, p.telp, COALESCE(p.alamat,''), p.poin, COALESCE(l.kode,''), COALESCE(l.nama,''), "
        "COALESCE(l.diskon_persen,0), COALESCE(l.poin_multiplier,1), COALESCE(h.kode,''), COALESCE(w.kode,''), "
        "COALESCE(w.nama,''), COALESCE(wp.nama,''), COALESCE(p.aktif,1) FROM pelanggan p "
        "LEFT JOIN level_pelanggan l ON l.id = p.level_id LEFT JOIN level_harga h ON h.id = l.harga_level_id "
        "LEFT JOIN wilayah w ON w.id = p.wilayah_id LEFT JOIN wilayah wp ON wp.id = w.parent_id "
        "ORDER BY p.aktif DESC, p.nama");
    std::vector<Pelanggan> out;
    if (!rows) return out;
    out.reserve(rows->size());
    for (const auto& r : *rows) {
        if (r.size() < 15) continue;  // a row that cannot be read is skipped
        Pelanggan p;
        p.ID = r.i64(0);
        p.Kode = r.str(1);
        p.Nama = r.str(2);
        p.Telep = r.str(3);
        p.Alamat = r.str(4);
        p.Poin = r.i64(5);
        p.LevelKode = r.str(6);
        p.LevelNama = r.str(7);
        p.DiskonPersen = r.f64(8);
        p.PoinMultiplier = r.f64(9);
        p.HargaLevelKode = r.str(10);
        p.WilayahKode = r.str(11);
        p.WilayahNama = r.str(12);
        p.WilayahLabel = r.str(13);
        p.Aktif = static_cast<int>(r.i64(14));
        out.push_back(std::move(p));
    }
    return out;
}

Result<void> SavePelanggan(Store& s, const Pelanggan& p) {
    auto& db = s.DB();
    std::optional<int64_t> levelID, wilayahID;
    if (!p.LevelKode.empty()) {
        // An unknown level is no error: the customer is saved without one.
        auto r = db.queryRow("SELECT id FROM level_pelanggan WHERE kode = ?", {p.LevelKode});
        if (r && *r) levelID = (*r)->i64(0);
    }
    if (!p.WilayahKode.empty()) {
        auto r = db.queryRow("SELECT id FROM wilayah WHERE kode = ?", {p.WilayahKode});
        if (!r || !*r) return fail(fmt::format("wilayah {} tidak ditemukan", quoted(p.WilayahKode)));
        wilayahID = (*r)->i64(0);
    }
    // A new customer starts active; an existing one keeps its active flag and created_at.
    KTRY(db.exec("INSERT INTO pelanggan (kode, nama, telp, alamat, poin, level_id, wilayah_id, aktif, created_at) "
                 "VALUES (?,?,?,?,?,?,?,1,?) ON DUPLICATE KEY UPDATE nama = VALUES(nama), telp = VALUES(telp), "
                 "alamat = VALUES(alamat), poin = VALUES(poin), level_id = VALUES(level_id), "
                 "wilayah_id = VALUES(wilayah_id)",
                 {p.Kode, p.Nama, p.Telep, p.Alamat, p.Poin, levelID, wilayahID, fmtDateTime(clock::now())}));
    return {};
}

Result<void> DeletePelanggan(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("UPDATE pelanggan SET aktif = 0 WHERE kode = ?", {kode}));
    return {};
}

Result<void> RestorePelanggan(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("UPDATE pelanggan SET aktif = 1 WHERE kode = ?", {kode}));
    return {};
}

Result<std::vector<SupplierRow>> ListSupplier(Store& s) {
    KTRY_SET(auto rows, s.DB().query("SELECT id, kode, nama, telp, alamat FROM supplier ORDER BY nama"));
    std::vector<SupplierRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(SupplierRow{r.i64(0), r.str(1), r.str(2), r.str(3), r.str(4)});
    return out;
}

Result<void> SaveSupplier(Store& s, const SupplierRow& r) {
    KTRY(s.DB().exec("INSERT INTO supplier (kode, nama, telp, alamat, created_at) VALUES (?,?,?,?,?) "
                     "ON DUPLICATE KEY UPDATE nama = VALUES(nama), telp = VALUES(telp), alamat = VALUES(alamat)",
                     {r.Kode, r.Nama, r.Telep, r.Alamat, fmtDateTime(clock::now())}));
    return {};
}

Result<void> DeleteSupplier(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("DELETE FROM supplier WHERE kode = ?", {kode}));
    return {};
}

Result<std::vector<UserRow>> ListUsers(Store& s) {
    KTRY_SET(auto rows, s.DB().query("SELECT id, username, nama, pin, role, aktif FROM users ORDER BY nama"));
    std::vector<UserRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        // Neither the PIN nor its hash ever leaves the store: a set PIN shows as the mask.
        out.push_back(UserRow{r.i64(0), r.str(1), r.str(2), r.str(3).empty() ? "" : kPinMask, r.str(4),
                              static_cast<int>(r.i64(5))});
    }
    return out;
}

namespace {

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Result<void> SaveUser(Store& s, const UserRow& u) {
    const std::string role = u.Role.empty() ? "KASIR" : u.Role;
    const int aktif = u.Aktif == 1 ? 1 : 0;
    if (u.Pin == kPinMask) {
        // The mask sent back: the stored PIN stays (a new user gets none).
        KTRY(s.DB().exec("INSERT INTO users (username, nama, pin, role, aktif) VALUES (?,?,'',?,?) "
                         "ON DUPLICATE KEY UPDATE nama = VALUES(nama), role = VALUES(role), aktif = VALUES(aktif)",
                         {u.Username, u.Nama, role, aktif}));
        return {};
    }
    std::string stored;  // empty: no PIN
    if (!u.Pin.empty()) {
        if (utf8Length(u.Pin) > kPinMaxLen) return fail(fmt::format("PIN terlalu panjang (maksimal {} karakter)", kPinMaxLen));
        KTRY_SET(stored, hashPin(u.Pin));
    }
    KTRY(s.DB().exec("INSERT INTO users (username, nama, pin, role, aktif) VALUES (?,?,?,?,?) "
                     "ON DUPLICATE KEY UPDATE nama = VALUES(nama), pin = VALUES(pin), role = VALUES(role), "
                     "aktif = VALUES(aktif)",
                     {u.Username, u.Nama, stored, role, aktif}));
    return {};
}

Result<void> DeleteUser(Store& s, const std::string& username) {
    KTRY(s.DB().exec("DELETE FROM users WHERE username = ?", {username}));
    return {};
}

}  // namespace kel
