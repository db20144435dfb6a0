#include "schema/ringkasan.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <fmt/format.h>

#include "platform/platform.hpp"
#include "schema/rekap.hpp"
#include "schema/trigram.hpp"

namespace kel {

namespace {

// A derived table's rows are written this many at a time.
constexpr size_t kBarisPerKirim = 500;

void log(const std::string& s) {
    std::printf("[migrasi] %s\n", s.c_str());
    std::fflush(stdout);
}

// Runs `head` + "(?,..),(?,..)" over the rows, a batch at a time; every row has the same number of
// values.
template <class Q>
Result<void> kirimBaris(Q& q, const std::string& head, const std::vector<db::Args>& rows) {
    for (size_t i = 0; i < rows.size(); i += kBarisPerKirim) {
        const size_t n = std::min(kBarisPerKirim, rows.size() - i);
        std::string one = "(";
        for (size_t k = 0; k < rows[i].size(); ++k) one += k ? ",?" : "?";
        one += ")";
        std::string sql = head;
        db::Args args;
        args.reserve(n * rows[i].size());
        for (size_t r = 0; r < n; ++r) {
            sql += r ? "," + one : one;
            args.insert(args.end(), rows[i + r].begin(), rows[i + r].end());
        }
        KTRY(q.exec(sql, args));
    }
    return {};
}

constexpr const char* kTrigramKolom = "INSERT INTO produk_trigram (tri, nama, kode, aktif) VALUES ";

void tambahTrigram(const std::string& kode, const std::string& nama, bool aktif, std::vector<db::Args>& out) {
    for (const auto& t : trigramProduk(kode, nama)) out.push_back({t, nama, kode, aktif ? 1 : 0});
}

Result<void> bangunCari(db::Tx& tx) {
    KTRY(tx.exec("DELETE FROM produk_trigram"));
    constexpr int kProdukPerBagian = 5000;
    std::optional<std::string> setelah;
    for (;;) {
        db::Args args;
        std::string sql = "SELECT kode, nama, aktif = 1 AS aktif FROM produk";
        if (setelah) {
            sql += " WHERE kode > ?";
            args.emplace_back(*setelah);
        }
        sql += " ORDER BY kode LIMIT ? LOCK IN SHARE MODE";
        args.emplace_back(kProdukPerBagian);
        KTRY_SET(auto rows, tx.query<KeadaanProduk>(sql, args));
        if (rows.empty()) break;
        std::vector<db::Args> out;
        for (const auto& r : rows) tambahTrigram(r.kode, r.nama, r.aktif, out);
        KTRY(kirimBaris(tx, kTrigramKolom, out));
        setelah = rows.back().kode;
    }
    return {};
}

// A group of derived tables: the tables it is made from and of, and how it is rebuilt.
struct Kelompok {
    const char* nama;
    int versi;  // raised whenever what the group holds changes, so older contents are rebuilt
    std::vector<const char*> tabel;
    std::function<Result<void>(db::Tx&)> bangun;
};

const std::vector<Kelompok>& kelompok() {
    static const std::vector<Kelompok> k = {
        {"cari", 1, {"produk", "produk_trigram"}, bangunCari},
        {"rekap", 2, {"penjualan", "penjualan_item", "rekap_jual", "rekap_pelanggan", "rekap_produk"}, bangunRekap},
        {"mutasi", 1, {"mutasi_stok", "rekap_mutasi"}, bangunRekapMutasi},
    };
    return k;
}

// Each table of a group carries a mark of its own in its comment, given the first time the table is
// seen without one. A table made again (dropped and created by the upgrade, or by a restore of a
// backup from before the marks) comes without it and gets a new one, so a stamp made of the marks
// no longer matches. Creation times would not do: they count whole seconds, and a table dropped
// and made again within the second of the last rebuild would look unchanged.
constexpr const char* kTandaAwal = "kel:";

std::string daftarTabel(const Kelompok& g, db::Args& args) {
    std::string in;
    for (const char* t : g.tabel) {
        in += args.empty() ? "?" : ",?";
        args.emplace_back(t);
    }
    return in;
}

Result<void> tandaiTabel(db::Pool& pool, const Kelompok& g) {
    db::Args args;
    const std::string in = daftarTabel(g, args);
    KTRY_SET(auto rows, pool.query(fmt::format("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                               "DATABASE() AND TABLE_NAME IN ({}) AND TABLE_COMMENT NOT LIKE '{}%'",
                                               in, kTandaAwal),
                                   args));
    for (const auto& r : rows) {
        KTRY(pool.execText(fmt::format("ALTER TABLE `{}` COMMENT = '{}{}'", r.str(0), kTandaAwal, platform::randomHex(8))));
    }
    return {};
}

// The stamp of a group: the marks of its tables.
template <class Q>
Result<std::string> capKelompok(Q& q, const Kelompok& g) {
    db::Args args;
    const std::string in = daftarTabel(g, args);
    struct Tabel {
        std::string nama, komentar;
        KEL_FIELDS(Tabel, F("nama", &Tabel::nama), F("komentar", &Tabel::komentar))
    };
    KTRY_SET(auto rows, q.template query<Tabel>("SELECT TABLE_NAME AS nama, TABLE_COMMENT AS komentar FROM "
                                                "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                                                "TABLE_NAME IN (" + in + ") ORDER BY TABLE_NAME",
                                                args));
    std::string cap;
    for (const auto& r : rows) cap += r.nama + "@" + r.komentar + ";";
    return cap;
}

// A group's stamp: the version that built it and the tables it was built into.
struct StatusKelompok {
    int64_t versi = 0;
    std::string sumber;
    KEL_FIELDS(StatusKelompok, F("versi", &StatusKelompok::versi), F("sumber", &StatusKelompok::sumber))
};

// A group is up to date when its stamp is this version's and names the tables as they are.
bool cocokKelompok(const Kelompok& g, const std::optional<StatusKelompok>& st, const std::string& cap) {
    return st && st->versi == g.versi && st->sumber == cap;
}

// The rebuild runs on a connection of its own without the pool's 30-second reading limit, and
// tells the server not to stop its long statements either.
Result<void> bangunKelompok(Store& s, const Kelompok& g, bool paksa) {
    auto pool = s.poolPanjang();
    struct Tutup {
        db::PoolPtr p;
        ~Tutup() { p->close(); }
    } tutup{pool};
    KTRY(tandaiTabel(*pool, g));
    KTRY(pool->exec("INSERT IGNORE INTO ringkasan_status (nama, versi, sumber) VALUES (?, 0, '')", {g.nama}));
    return db::inTransaction<void>(
        *pool,
        [&](db::Tx& tx) -> Result<void> {
            if (s.isMariaDB()) KTRY(tx.exec("SET SESSION max_statement_time = 0"));
            // One opening at a time rebuilds a group; the next finds it done.
            KTRY_SET(auto st, tx.queryRow<StatusKelompok>("SELECT versi, sumber FROM ringkasan_status WHERE nama = ? "
                                                          "FOR UPDATE",
                                                          {g.nama}));
            KTRY_SET(std::string cap, capKelompok(tx, g));
            if (!paksa && cocokKelompok(g, st, cap)) return {};
            // Only a shop with rows is told: on a new database the rebuild takes no time.
            KTRY_SET(auto ada, tx.queryRow(fmt::format("SELECT 1 FROM {} LIMIT 1", g.tabel.front())));
            if (ada)
                log(fmt::format("data turunan {} dibangun ulang; pada data besar ini bisa makan waktu beberapa menit",
                                g.nama));
            KTRY(g.bangun(tx));
            KTRY(tx.exec("UPDATE ringkasan_status SET versi = ?, sumber = ? WHERE nama = ?", {g.versi, cap, g.nama}));
            if (ada) log(fmt::format("data turunan {} selesai dibangun", g.nama));
            return {};
        },
        {.attempts = 5});
}

Result<void> siapkan(Store& s, bool paksa) {
    for (const auto& g : kelompok()) {
        if (!paksa) {
            KTRY_SET(auto st, s.DB().queryRow<StatusKelompok>("SELECT versi, sumber FROM ringkasan_status WHERE nama = ?",
                                                              {g.nama}));
            KTRY_SET(std::string cap, capKelompok(s.DB(), g));
            if (cocokKelompok(g, st, cap)) continue;
        }
        if (auto r = bangunKelompok(s, g, paksa); !r)
            return fail(wrap("data turunan " + std::string(g.nama) + " gagal dibangun", r.error()));
    }
    return {};
}

}  // namespace

const std::vector<std::string>& ringkasanSchema() {
    static const std::string tail = ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE={coll}";
    static const std::vector<std::string> stmts = [] {
        std::vector<std::string> v = {
            "CREATE TABLE IF NOT EXISTS ringkasan_status (\n"
            "  nama VARCHAR(32) NOT NULL,\n"
            "  versi INT NOT NULL,\n"
            "  sumber VARCHAR(1000) NOT NULL,\n"
            "  PRIMARY KEY (nama)\n" + tail,

            "CREATE TABLE IF NOT EXISTS produk_trigram (\n"
            "  tri BINARY(3) NOT NULL,\n"
            "  nama VARCHAR(200) NOT NULL,\n"
            "  kode VARCHAR(50) NOT NULL,\n"
            "  aktif TINYINT NOT NULL,\n"
            "  PRIMARY KEY (tri, nama, kode)\n" + tail,
        };
        v.insert(v.end(), rekapSchema().begin(), rekapSchema().end());
        return v;
    }();
    return stmts;
}

Result<void> siapkanRingkasan(Store& s) { return siapkan(s, false); }
Result<void> bangunUlangRingkasan(Store& s) { return siapkan(s, true); }

Result<void> catatProduk(db::Tx& tx, const std::optional<KeadaanProduk>& lama, const KeadaanProduk& baru) {
    if (lama && lama->kode == baru.kode && lama->nama == baru.nama && lama->aktif == baru.aktif) return {};
    if (lama) {
        std::string sql = "DELETE FROM produk_trigram WHERE kode = ? AND nama = ? AND tri IN (";
        db::Args args{lama->kode, lama->nama};
        for (const auto& t : trigramProduk(lama->kode, lama->nama)) {
            sql += args.size() > 2 ? ",?" : "?";
            args.emplace_back(t);
        }
        KTRY(tx.exec(sql + ")", args));
    }
    std::vector<db::Args> rows;
    tambahTrigram(baru.kode, baru.nama, baru.aktif, rows);
    return kirimBaris(tx, kTrigramKolom, rows);
}

}  // namespace kel
