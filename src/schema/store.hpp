#pragma once
// The store: the one object through which the program reaches the database. Its operations are
// spread over one file per area (produk, pelanggan, penjualan, ...); each area declares its own
// functions taking the Store in its own header, so areas stay independent of each other.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "db/config.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"

namespace kel {

// A record's code and name as a row names them (the record that carries a key already, say).
struct KodeNama {
    std::string kode, nama;
    KEL_FIELDS(KodeNama, F("kode", &KodeNama::kode), F("nama", &KodeNama::nama))
};

// The highest sale number this PC has issued, kept in a file of the data folder as well as in the
// database: a restored backup, or a database emptied some other way, never makes the program issue
// a number that is printed on an earlier receipt (the central server keeps one sale per number).
class NomorTerakhir {
public:
    // Reads the file; a missing or unreadable one counts as 0.
    explicit NomorTerakhir(std::string path);
    int64_t nilai() const;
    // Keeps `urut` when it is larger and writes it to the file (a new file moved over the old one,
    // flushed to the disk when `tahanLama`, so that it survives a power cut).
    Result<void> naikkan(int64_t urut, bool tahanLama = false);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    mutable std::mutex mu_;
    int64_t nilai_ = 0;
};

class Store {
public:
    Store(db::PoolPtr pool, DBConfig cfg, DBInfo info, bool mariadb)
        : pool_(std::move(pool)), cfg_(std::move(cfg)), info_(std::move(info)), mariadb_(mariadb) {}

    db::Pool& DB() { return *pool_; }
    const db::PoolPtr& pool() const { return pool_; }
    DBInfo Info() const { return info_; }
    const DBConfig& cfg() const { return cfg_; }
    bool isMariaDB() const { return mariadb_; }
    Result<void> Close();
    Result<void> Ping() { return pool_->ping(); }
    // The server's version text, read now.
    Result<std::string> ServerVersion();

    // Settings: a missing key (or a failing query) reads as the empty text.
    std::string Setting(const std::string& key);
    Result<void> SetSetting(const std::string& key, const std::string& value);
    double SettingFloat(const std::string& key, double def);
    // Which of `names` the settings table takes `key` for (its 1-based place; 0 for none). The
    // table finds a row by its key as its collation compares texts (letter case, accents and letter
    // widths count for nothing), so "SYNC_TOKEN" or "sync_tokén" reads the row of sync_token: the
    // same comparison decides here, never a spelling check in code.
    Result<size_t> settingKeyAmong(const std::string& key, const std::vector<std::string>& names);

    // The highest sale number issued on this PC outside the database (0 when none is kept), and
    // recording one just issued.
    void setNomorPenjualan(std::shared_ptr<NomorTerakhir> n) { nomorPenjualan_ = std::move(n); }
    int64_t nomorPenjualanTerakhir() const { return nomorPenjualan_ ? nomorPenjualan_->nilai() : 0; }
    Result<void> catatNomorPenjualan(int64_t urut, bool tahanLama = false) {
        return nomorPenjualan_ ? nomorPenjualan_->naikkan(urut, tahanLama) : Result<void>{};
    }

    Result<void> migrate();
    Result<void> seed();
    // A pool of one connection for long work on a large shop (upgrades, rebuilds): without the
    // 30-second reading limit of the shop pool. The caller closes it.
    db::PoolPtr poolPanjang() const;
    // Adds a column by `stmt` when the table lacks it. `lama`: the change may take long on a large
    // shop; it runs on a connection of its own without time limits, and the log says so first when
    // the table has rows.
    Result<void> ensureColumn(const std::string& table, const std::string& column, const std::string& stmt,
                              bool lama = false);
    Result<void> backfillHargaBeli();

private:
    db::PoolPtr pool_;
    DBConfig cfg_;
    DBInfo info_;
    bool mariadb_ = false;
    std::shared_ptr<NomorTerakhir> nomorPenjualan_;
};

using StorePtr = std::shared_ptr<Store>;

// Where work that outlives one call (the background synchronisation, a restore) takes the current
// store from each time it needs one: the application's, which a reconnect may replace; the error in
// force when there is none.
using StoreSource = std::function<Result<StorePtr>()>;

Result<StorePtr> OpenStore(const Config& cfg);

// Connects once with the given values (8 seconds at most) and answers the server's version text.
Result<std::string> TestConnection(const std::string& host, int port, const std::string& user,
                                   const std::string& password, const std::string& database, const std::string& charset);

// The point rule a new shop starts with (and a rule saved with a value of 0 or less takes): one
// point for every 10 000 rupiah spent, 100 points to a rupiah when converted back.
inline constexpr double kRupiahPerPoinBawaan = 10000;
inline constexpr double kPoinPerRupiahBawaan = 100;

// The built-in sample cashier name (a first name), used for the seeded administrator and the
// session default.
std::string defaultKasirName();

// The user's word for a column of the shop's tables ("Nama", "Telepon"), for messages about the
// values the server refuses.
std::string columnLabel(std::string_view column);

// The 26 table statements, in creation order ({coll} is the table collation).
const std::vector<std::string>& schemaStatements();

}  // namespace kel
