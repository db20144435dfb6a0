// Upgrades of the shop's tables: the columns and indexes later versions added, run at every opening
// (each one only when its table still lacks it).
#include <cstdio>

#include <fmt/format.h>

#include "common/pin.hpp"
#include "common/text.hpp"
#include "schema/ringkasan.hpp"
#include "schema/store.hpp"

namespace kel {

namespace {

// Runs one statement that may take long on a large shop (an upgrade) on a connection of its own
// without time limits, closed afterwards.
Result<void> execPanjang(const Store& s, const std::string& stmt) {
    const auto pool = s.poolPanjang();
    auto jalankan = [&]() -> Result<void> {
        KTRY_SET(auto lease, pool->acquire());
        // The server's own limit on a statement's time (MariaDB) does not stop the upgrade.
        if (s.isMariaDB()) KTRY(lease->execText("SET SESSION max_statement_time = 0"));
        KTRY(lease->execText(stmt));
        return {};
    }();
    pool->close();
    return jalankan;
}

}  // namespace

Result<void> Store::ensureColumn(const std::string& table, const std::string& column, const std::string& stmt,
                                 bool lama) {
    KTRY_SET(auto row, pool_->queryRow("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                       "AND TABLE_NAME = ? AND COLUMN_NAME = ?",
                                       {table, column}));
    if (row && row->i64(0) > 0) return {};
    auto r = [&]() -> Result<void> {
        if (!lama) {
            KTRY(pool_->execText(stmt));
            return {};
        }
        KTRY_SET(auto ada, pool_->queryRow(fmt::format("SELECT 1 FROM {} LIMIT 1", table)));
        if (ada) {
            std::printf("[migrasi] %s.%s ditambahkan; pada data besar ini bisa makan waktu beberapa menit\n",
                        table.c_str(), column.c_str());
            std::fflush(stdout);
        }
        return execPanjang(*this, stmt);
    }();
    if (!r) return fail(fmt::format("tambah kolom {}.{} gagal: {}", table, column, r.error().msg));
    return {};
}

db::PoolPtr Store::poolPanjang() const {
    db::ConnParams p = cfg_.connParams(true);
    p.readTimeoutSec = p.writeTimeoutSec = 24 * 3600;
    return db::Pool::create(p, db::PoolLimits{1, 1, std::chrono::hours(24)});
}

Result<void> Store::backfillHargaBeli() {
    auto r = pool_->exec(
        "UPDATE penjualan_item pi JOIN produk p ON p.kode = pi.kode SET pi.harga_beli = p.harga_beli "
        "WHERE pi.harga_beli = 0 AND p.harga_beli <> 0");
    if (!r) return fail(wrap("isi harga_beli penjualan lama gagal", r.error()));
    if (r->affected > 0) {
        std::printf("[migrasi] harga_beli diisi pada %llu baris penjualan_item lama\n",
                    static_cast<unsigned long long>(r->affected));
        std::fflush(stdout);
        // The cost in the sales summaries changed with it: they are made again after opening.
        KTRY(pool_->exec("DELETE FROM ringkasan_status WHERE nama = 'rekap'"));
    }
    return {};
}

namespace {

struct Upgrade {
    const char* table;
    const char* column;
    const char* stmt;
};

const Upgrade kUpgrades[] = {
    {"pelanggan", "level_id", "ALTER TABLE pelanggan ADD COLUMN level_id BIGINT NULL, ADD INDEX idx_pelanggan_level (level_id)"},
    {"pelanggan", "aktif", "ALTER TABLE pelanggan ADD COLUMN aktif TINYINT NOT NULL DEFAULT 1, ADD INDEX idx_pelanggan_aktif (aktif)"},
    {"pelanggan", "wilayah_id", "ALTER TABLE pelanggan ADD COLUMN wilayah_id BIGINT NULL, ADD INDEX idx_pelanggan_wilayah (wilayah_id)"},
    {"penjualan_item", "harga_beli", "ALTER TABLE penjualan_item ADD COLUMN harga_beli DOUBLE NOT NULL DEFAULT 0"},
    {"pembelian", "cara_bayar", "ALTER TABLE pembelian ADD COLUMN cara_bayar VARCHAR(10) NOT NULL DEFAULT 'TUNAI'"},
    {"pembelian", "jatuh_tempo", "ALTER TABLE pembelian ADD COLUMN jatuh_tempo DATE NULL, ADD INDEX idx_pembelian_jatempo (jatuh_tempo)"},
    {"pembelian", "dibayar", "ALTER TABLE pembelian ADD COLUMN dibayar DOUBLE NOT NULL DEFAULT 0"},
    {"penjualan", "cara_bayar", "ALTER TABLE penjualan ADD COLUMN cara_bayar VARCHAR(10) NOT NULL DEFAULT 'TUNAI'"},
    {"penjualan", "jatuh_tempo", "ALTER TABLE penjualan ADD COLUMN jatuh_tempo DATE NULL, ADD INDEX idx_penjualan_jatempo (jatuh_tempo)"},
    {"penjualan", "dibayar", "ALTER TABLE penjualan ADD COLUMN dibayar DOUBLE NOT NULL DEFAULT 0"},
    // The PPN of the day's sales, for the profit report (the summaries are made again with it).
    {"rekap_jual", "ppn", "ALTER TABLE rekap_jual ADD COLUMN ppn DOUBLE NOT NULL DEFAULT 0"},
    // The request key of a checkout, once per sale (NULL for sales without one).
    {"penjualan", "kunci_permintaan",
     "ALTER TABLE penjualan ADD COLUMN kunci_permintaan VARCHAR(64) NULL, ADD UNIQUE INDEX uq_penjualan_kunci (kunci_permintaan)"},
};

// The running number of a sale ("TRX-YYYYMMDD-" and the number) and of a held cart ("HOLD-" and
// the number) as an indexed number, so that the greatest one in use is one index entry instead of
// every id. Only ids whose number is plain digits (at most 19, so it always fits) get one; the few
// others stay NULL and are read one by one (store/penjualan.cpp). Hidden from SELECT *, and
// computed, never written. Indexing the sales of a large shop takes a while once, and says so.
const Upgrade kNomorUrut[] = {
    {"penjualan", "urut",
     "ALTER TABLE penjualan ADD COLUMN urut BIGINT UNSIGNED AS (IF(SUBSTRING(id, 14) REGEXP '^[0-9]{1,19}$', "
     "CAST(SUBSTRING(id, 14) AS UNSIGNED), NULL)) VIRTUAL INVISIBLE, ADD INDEX idx_penjualan_urut (urut)"},
    {"hold", "urut",
     "ALTER TABLE hold ADD COLUMN urut BIGINT UNSIGNED AS (IF(SUBSTRING(id, 6) REGEXP '^[0-9]{1,19}$', "
     "CAST(SUBSTRING(id, 6) AS UNSIGNED), NULL)) VIRTUAL INVISIBLE, ADD INDEX idx_hold_urut (urut)"},
};

struct ExtraIndex {
    const char* table;
    const char* name;
    const char* columns;
};

const ExtraIndex kExtraIndexes[] = {
    {"penjualan_item", "idx_pj_item_hb", "harga_beli"},
    // The dashboard's product figures and its lowest stock, read from the index alone.
    {"produk", "idx_produk_stok", "aktif, stok, kode, stok_min, harga_beli"},
    // The stock movement report: a period's changes per product, and a product's balance at a
    // date, each read from the index alone.
    {"mutasi_stok", "idx_mutasi_periode", "tanggal, kode, delta"},
    {"mutasi_stok", "idx_mutasi_saldo", "kode, waktu, id, tanggal, saldo"},
};

// Indexes of earlier versions that another index now begins with: each one only costs every write.
const ExtraIndex kRetiredIndexes[] = {
    {"mutasi_stok", "idx_mutasi_kode_waktu", "kode, waktu"},
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

}  // namespace

Result<void> Store::migrate() {
    const std::string coll = dialect::collation(info_.ServerVer, "utf8mb4");
    // The shop's tables, then the tables derived from them.
    std::vector<std::string> tables = schemaStatements();
    tables.insert(tables.end(), ringkasanSchema().begin(), ringkasanSchema().end());
    for (const auto& tmpl : tables) {
        const std::string stmt = replaceAll(tmpl, "{coll}", coll);
        auto r = pool_->execText(stmt);
        if (!r) return fail(fmt::format("migrate gagal: {} | {}", r.error().msg, firstLine(stmt)));
    }
    for (const auto& u : kUpgrades) KTRY(ensureColumn(u.table, u.column, u.stmt));
    for (const auto& u : kNomorUrut) KTRY(ensureColumn(u.table, u.column, u.stmt, true));

    // A logo of up to 512 KB travels as a data URL of about 700 KB: more than TEXT holds, so older
    // databases get the wider value column.
    KTRY_SET(auto vtype, pool_->queryRow("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                         "AND TABLE_NAME = 'settings' AND COLUMN_NAME = 'v'"));
    if (vtype && lowerASCII(vtype->str(0)) == "text") {
        auto r = pool_->execText("ALTER TABLE settings MODIFY COLUMN v MEDIUMTEXT NOT NULL");
        if (!r) return fail(fmt::format("tambah kolom settings.v gagal: {}", r.error().msg));
    }

    // PINs of older databases: widen the column for a hash, then hash every PIN still in clear.
    KTRY_SET(auto width, pool_->queryRow("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'users' AND COLUMN_NAME = 'pin'"));
    if (width && width->i64(0) < 255) {
        auto r = pool_->execText("ALTER TABLE users MODIFY COLUMN pin VARCHAR(255) NOT NULL DEFAULT ''");
        if (!r) return fail(fmt::format("tambah kolom users.pin gagal: {}", r.error().msg));
    }
    struct Pin {
        int64_t id = 0;
        std::string pin;
        KEL_FIELDS(Pin, F("id", &Pin::id), F("pin", &Pin::pin))
    };
    KTRY_SET(auto clear, pool_->query<Pin>("SELECT id, pin FROM users WHERE pin <> '' AND pin NOT LIKE '$argon2id$%'"));
    for (const auto& row : clear) {
        KTRY_SET(auto h, hashPin(row.pin));
        KTRY(pool_->exec("UPDATE users SET pin = ? WHERE id = ?", {h, row.id}));
    }
    // Indexes the statements of a large shop need beyond the table definitions: the backfill below
    // (every opening) touches only lines still without a purchase price, and the stock-movement
    // report finds a product's ledger rows in time order.
    auto hasIndex = [this](const ExtraIndex& ix) -> Result<bool> {
        KTRY_SET(auto n, pool_->queryRow("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = ?",
                                         {ix.table, ix.name}));
        return n && n->i64(0) > 0;
    };
    for (const auto& ix : kExtraIndexes) {
        KTRY_SET(const bool have, hasIndex(ix));
        if (have) continue;
        KTRY_SET(auto ada, pool_->queryRow(fmt::format("SELECT 1 FROM {} LIMIT 1", ix.table)));
        if (ada) {
            std::printf("[migrasi] indeks %s.%s dibuat; pada data besar ini bisa makan waktu beberapa menit\n", ix.table,
                        ix.name);
            std::fflush(stdout);
        }
        auto r = execPanjang(*this, fmt::format("ALTER TABLE {} ADD INDEX {} ({})", ix.table, ix.name, ix.columns));
        if (!r) return fail(fmt::format("tambah indeks {}.{} gagal: {}", ix.table, ix.name, r.error().msg));
    }
    for (const auto& ix : kRetiredIndexes) {
        KTRY_SET(const bool have, hasIndex(ix));
        if (!have) continue;
        auto r = execPanjang(*this, fmt::format("ALTER TABLE {} DROP INDEX {}", ix.table, ix.name));
        if (!r) return fail(fmt::format("hapus indeks {}.{} gagal: {}", ix.table, ix.name, r.error().msg));
    }
    return backfillHargaBeli();
}

}  // namespace kel
