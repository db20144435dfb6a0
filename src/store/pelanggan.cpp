/*
 * Keeps customers, suppliers and staff user accounts in the shop database through listing reads,
 * saves and deletes. Each save that comes from a form for a new record first checks with
 * kunciBebas that its code or username is unused. It then writes one INSERT ... ON DUPLICATE KEY
 * UPDATE, so saving an existing key updates that row. Customers are switched off and on through
 * their aktif flag, while suppliers and users are deleted outright. User PINs are stored only as
 * hashes and are listed as the mask, which SaveUser recognises when it comes back.
 */
#include "store/pelanggan.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/pin.hpp"
#include "common/text.hpp"

namespace kel {

// The LEFT JOINs keep customers that have no level, price level or region; COALESCE then gives a
// customer without a level diskonPersen 0 and poinMultiplier 1, and wilayahLabel is the name of
// the region's parent.
Result<std::vector<Pelanggan>> ListPelanggan(Store& s) {
    return s.DB().query<Pelanggan>(
        "SELECT p.id, p.kode, p.nama, p.telp AS telepon, COALESCE(p.alamat,'') AS alamat, p.poin, "
        "COALESCE(l.kode,'') AS levelKode, COALESCE(l.nama,'') AS levelNama, "
        "COALESCE(l.diskon_persen,0) AS diskonPersen, COALESCE(l.poin_multiplier,1) AS poinMultiplier, "
        "COALESCE(h.kode,'') AS hargaLevelKode, COALESCE(w.kode,'') AS wilayahKode, COALESCE(w.nama,'') AS wilayahNama, "
        "COALESCE(wp.nama,'') AS wilayahLabel, COALESCE(p.aktif,1) AS aktif FROM pelanggan p "
        "LEFT JOIN level_pelanggan l ON l.id = p.level_id LEFT JOIN level_harga h ON h.id = l.harga_level_id "
        "LEFT JOIN wilayah w ON w.id = p.wilayah_id LEFT JOIN wilayah wp ON wp.id = w.parent_id "
        "ORDER BY p.aktif DESC, p.nama");
}

namespace {

// A form opened for a new record refuses a key (`kolom` of `table`, called `label`) that another
// record carries already, naming that record: "Kode X sudah dipakai oleh Y".
Result<void> kunciBebas(db::Pool& db, const char* table, const char* kolom, const char* label, const std::string& kunci) {
    // Table and column names are formatted into the SQL text, and only the key is bound as a
    // parameter; every caller in this file passes string literals for the names.
    KTRY_SET(auto ada, db.queryRow<KodeNama>(fmt::format("SELECT {0} AS kode, nama FROM {1} WHERE {0} = ?", kolom, table),
                                             {kunci}));
    if (ada) return fail(fmt::format("{} {} sudah dipakai oleh {}", label, ada->kode, ada->nama));
    return {};
}

}  // namespace

// Steps run in order (key check, points, level, region, upsert), and any refusal returns before
// the write.
Result<void> SavePelanggan(Store& s, const Pelanggan& p, bool baru) {
    auto& db = s.DB();
    if (baru) KTRY(kunciBebas(db, "pelanggan", "kode", "Kode", p.Kode));
    // Zero points are allowed; -1 is refused.
    if (p.Poin < 0) return fail("poin harus 0 atau lebih");
    std::optional<int64_t> levelID, wilayahID;
    if (!p.LevelKode.empty()) {
        // An unknown level is no error: the customer is saved without one.
        auto r = db.queryRow("SELECT id FROM level_pelanggan WHERE kode = ?", {p.LevelKode});
        // A failed lookup is treated like an unknown level, so level_id is written as NULL.
        if (r && *r) levelID = (*r)->i64(0);
    }
    if (!p.WilayahKode.empty()) {
        auto r = db.queryRow("SELECT id FROM wilayah WHERE kode = ?", {p.WilayahKode});
        // Unlike the level, a region code must name an existing region; a failed lookup is refused
        // the same way.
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

// Deletion only clears aktif, so the customer stays listed, sorted after the active ones, and
// RestorePelanggan can bring it back.
Result<void> DeletePelanggan(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("UPDATE pelanggan SET aktif = 0 WHERE kode = ?", {kode}));
    return {};
}

Result<void> RestorePelanggan(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("UPDATE pelanggan SET aktif = 1 WHERE kode = ?", {kode}));
    return {};
}

Result<std::vector<SupplierRow>> ListSupplier(Store& s) {
    return s.DB().query<SupplierRow>("SELECT id, kode, nama, telp AS telepon, alamat FROM supplier ORDER BY nama");
}

// Uses the same upsert by code as customers; created_at is set only on insert, because the update
// list leaves it out.
Result<void> SaveSupplier(Store& s, const SupplierRow& r, bool baru) {
    if (baru) KTRY(kunciBebas(s.DB(), "supplier", "kode", "Kode", r.Kode));
    KTRY(s.DB().exec("INSERT INTO supplier (kode, nama, telp, alamat, created_at) VALUES (?,?,?,?,?) "
                     "ON DUPLICATE KEY UPDATE nama = VALUES(nama), telp = VALUES(telp), alamat = VALUES(alamat)",
                     {r.Kode, r.Nama, r.Telep, r.Alamat, fmtDateTime(clock::now())}));
    return {};
}

// Unlike customers, a supplier row is removed outright.
Result<void> DeleteSupplier(Store& s, const std::string& kode) {
    KTRY(s.DB().exec("DELETE FROM supplier WHERE kode = ?", {kode}));
    return {};
}

// The PIN must be kPinMin to kPinMaks characters long, all ASCII digits: "0000" passes, "12a4"
// fails, and "1234567" fails on length.
bool pinSah(const std::string& pin) {
    return pin.size() >= kPinMin && pin.size() <= kPinMaks &&
           std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<std::vector<UserRow>> ListUsers(Store& s) {
    KTRY_SET(auto rows, s.DB().query<UserRow>("SELECT id, username, nama, pin, role, aktif FROM users ORDER BY nama"));
    // Neither the PIN nor its hash ever leaves the store: a set PIN shows as the mask.
    for (auto& u : rows)
        if (!u.Pin.empty()) u.Pin = kPinMask;
    return rows;
}

Result<void> SaveUser(Store& s, const UserRow& u, bool baru) {
    if (baru) KTRY(kunciBebas(s.DB(), "users", "username", "Username", u.Username));
    // An empty role falls back to KASIR.
    const std::string role = u.Role.empty() ? "KASIR" : u.Role;
    // Any value other than 1 is stored as 0, so 2 or -1 becomes inactive.
    const int aktif = u.Aktif == 1 ? 1 : 0;
    // This compares against the exact mask text that ListUsers hands out.
    if (u.Pin == kPinMask) {
        // The mask sent back: the stored PIN stays (a new user gets none).
        KTRY(s.DB().exec("INSERT INTO users (username, nama, pin, role, aktif) VALUES (?,?,'',?,?) "
                         "ON DUPLICATE KEY UPDATE nama = VALUES(nama), role = VALUES(role), aktif = VALUES(aktif)",
                         {u.Username, u.Nama, role, aktif}));
        return {};
    }
    // On an existing user an empty PIN overwrites the stored hash with '', which removes the PIN.
    std::string stored;  // empty: no PIN
    if (!u.Pin.empty()) {
        if (!pinSah(u.Pin)) return fail(fmt::format("PIN harus {} sampai {} angka", kPinMin, kPinMaks));
        // Only the hash is stored; if hashing fails, the whole save is abandoned.
        KTRY_SET(stored, hashPin(u.Pin));
    }
    KTRY(s.DB().exec("INSERT INTO users (username, nama, pin, role, aktif) VALUES (?,?,?,?,?) "
                     "ON DUPLICATE KEY UPDATE nama = VALUES(nama), pin = VALUES(pin), role = VALUES(role), "
                     "aktif = VALUES(aktif)",
                     {u.Username, u.Nama, stored, role, aktif}));
    return {};
}

// The user row is removed outright, so the username can then be taken by a new user.
Result<void> DeleteUser(Store& s, const std::string& username) {
    KTRY(s.DB().exec("DELETE FROM users WHERE username = ?", {username}));
    return {};
}

}  // namespace kel
