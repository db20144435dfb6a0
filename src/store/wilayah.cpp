#include "store/wilayah.hpp"

#include <algorithm>
#include <chrono>
#include <set>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "store/produk.hpp"

namespace kel {

std::string buatKodeWilayah(const std::string& nama) {
    std::string kode = "WIL";
    for (char c : upperText(nama)) {
        if (kode.size() >= 16) break;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kode += c;
    }
    if (kode.size() == 3) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now().time_since_epoch()).count();
        kode += std::to_string(((ns % 10000) + 10000) % 10000);
    }
    return kode;
}

Result<std::vector<Wilayah>> ListWilayah(Store& s) {
    return s.DB().query<Wilayah>(
        "SELECT w.id, w.kode, w.nama, w.level, COALESCE(w.parent_id,0) AS parentId, COALESCE(p.nama,'') AS parentNama, "
        "(SELECT COUNT(*) FROM pelanggan c WHERE c.wilayah_id = w.id AND c.aktif = 1) AS jumlahPelanggan "
        "FROM wilayah w LEFT JOIN wilayah p ON p.id = w.parent_id ORDER BY w.level, p.nama, w.nama");
}

namespace {

// The region that has the code; none when the code is free.
Result<std::optional<KodeNama>> wilayahBerkode(db::Pool& db, const std::string& kode) {
    return db.queryRow<KodeNama>("SELECT kode, nama FROM wilayah WHERE kode = ?", {kode});
}

// A code for a new region: the one made from its name, or when another region has that one, the
// same with a number at its end (WILBANDUNG2, WILBANDUNG3, ...), still 16 characters at most.
Result<std::string> kodeWilayahBaru(db::Pool& db, const std::string& nama) {
    const std::string dasar = buatKodeWilayah(nama);
    std::string kode = dasar;
    for (int n = 2;; ++n) {
        KTRY_SET(auto ada, wilayahBerkode(db, kode));
        if (!ada) return kode;
        const std::string akhir = std::to_string(n);
        kode = dasar.substr(0, std::min(dasar.size(), 16 - akhir.size())) + akhir;
    }
}

}  // namespace

Result<void> SaveWilayah(Store& s, const Wilayah& w, bool baru) {
    auto& db = s.DB();
    const std::string nama = trim(w.Nama);
    if (nama.empty()) return fail("nama wilayah tidak boleh kosong");
    if (w.Level < 1 || w.Level > 3) return fail("tingkat wilayah harus 1, 2, atau 3");
    std::string kode = w.Kode;
    if (baru && kode.empty()) {
        KTRY_SET(kode, kodeWilayahBaru(db, nama));
    } else if (baru) {
        // A form opened for a new region never renames one that has the code already.
        KTRY_SET(auto ada, wilayahBerkode(db, kode));
        if (ada) return fail(fmt::format("Kode {} sudah dipakai oleh {}", ada->kode, ada->nama));
    } else if (kode.empty()) {
        kode = buatKodeWilayah(nama);
    }
    if (w.ParentID > 0) {
        auto parent = db.queryRow("SELECT level FROM wilayah WHERE id = ?", {w.ParentID});
        if (!parent || !*parent) return fail("induk wilayah tidak ditemukan");
        const int64_t parentLevel = (*parent)->i64(0);
        if (w.Level != parentLevel + 1)
            return fail(fmt::format("induk harus satu tingkat di atas: induk tingkat {}, ini tingkat {}", parentLevel,
                                    w.Level));
        // Levels of sub-regions are not checked again when a region moves, so the level rule alone
        // does not stop a region from being placed under itself or under one of its own
        // sub-regions; such a loop would make the hierarchy endless. Walk up from the new parent.
        KTRY_SET(auto self, db.queryRow("SELECT id FROM wilayah WHERE kode = ?", {kode}));
        if (self) {
            const int64_t selfID = self->i64(0);
            std::set<int64_t> seen;
            for (int64_t cur = w.ParentID; cur > 0 && seen.insert(cur).second;) {
                if (cur == selfID) return fail("induk wilayah tidak boleh wilayah ini sendiri atau sub-wilayahnya");
                KTRY_SET(auto up, db.queryRow("SELECT parent_id FROM wilayah WHERE id = ?", {cur}));
                cur = up && !up->isNull(0) ? up->i64(0) : 0;
            }
        }
    }
    std::optional<int64_t> parentID;
    if (w.ParentID > 0) parentID = w.ParentID;
    KTRY(db.exec("INSERT INTO wilayah (kode, nama, level, parent_id, created_at) VALUES (?,?,?,?,?) "
                 "ON DUPLICATE KEY UPDATE nama = VALUES(nama), level = VALUES(level), parent_id = VALUES(parent_id)",
                 {kode, nama, w.Level, parentID, fmtDateTime(clock::now())}));
    return {};
}

Result<void> DeleteWilayah(Store& s, const std::string& kode) {
    auto& db = s.DB();
    KTRY_SET(auto row, db.queryRow("SELECT id FROM wilayah WHERE kode = ?", {kode}));
    if (!row) return fail("wilayah tidak ditemukan");
    const int64_t id = row->i64(0);
    // The schema deletes the sub-regions along with the region, so customers placed anywhere
    // below it count as well: none may be left pointing at a region that no longer exists.
    // UNION (not UNION ALL) ends the walk even on a damaged hierarchy that loops.
    KTRY_SET(auto cnt, db.queryRow("WITH RECURSIVE sub (id) AS (SELECT id FROM wilayah WHERE id = ? "
                                   "UNION SELECT w.id FROM wilayah w JOIN sub ON w.parent_id = sub.id) "
                                   "SELECT COUNT(*) FROM pelanggan WHERE wilayah_id IN (SELECT id FROM sub)",
                                   {id}));
    const int64_t n = cnt ? cnt->i64(0) : 0;
    if (n > 0)
        return fail(fmt::format("masih dipakai {} pelanggan. Pindahkan pelanggan dulu sebelum menghapus wilayah ini", n));
    KTRY(db.exec("DELETE FROM wilayah WHERE id = ?", {id}));
    return {};
}

}  // namespace kel
