#include "schema/store.hpp"

#include <fmt/format.h>

#include <fstream>

#include "common/text.hpp"
#include "platform/platform.hpp"
#include "schema/ringkasan.hpp"

namespace kel {

NomorTerakhir::NomorTerakhir(std::string path) : path_(std::move(path)) {
    std::ifstream in(platform::fsPath(path_));
    std::string line;
    if (in && std::getline(in, line))
        if (auto n = parseIntStrict(trim(line)); n && *n > 0) nilai_ = *n;
}

int64_t NomorTerakhir::nilai() const {
    std::lock_guard lk(mu_);
    return nilai_;
}

Result<void> NomorTerakhir::naikkan(int64_t urut, bool tahanLama) {
    std::lock_guard lk(mu_);
    if (urut <= nilai_ && !tahanLama) return {};
    nilai_ = std::max(nilai_, urut);
    // A new file moved over the old one: a crash leaves the old number or the new, never half.
    const std::string tmp = path_ + ".baru-" + platform::randomHex(6);
    const std::string text = std::to_string(nilai_) + "\n";
    if (tahanLama) {
        auto fd = platform::createPrivateFile(tmp);
        if (!fd) return fail(fmt::format("open {}: {}", tmp, fd.error().msg));
        KTRY(platform::writeAndSync(std::move(*fd), tmp, text));
    } else {
        std::ofstream out(platform::fsPath(tmp), std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            platform::removeFile(tmp);
            return fail(fmt::format("write {}: tidak tertulis", tmp));
        }
    }
    if (auto r = platform::replaceFile(tmp, path_); !r) {
        platform::removeFile(tmp);
        return fail(fmt::format("rename {}: {}", path_, r.error().msg));
    }
    return {};
}

Result<void> Store::Close() {
    pool_->close();
    return {};
}

std::string Store::Setting(const std::string& key) {
    auto r = pool_->queryRow("SELECT v FROM settings WHERE k = ?", {key});
    if (!r || !*r) return {};
    return (*r)->str(0);
}

Result<void> Store::SetSetting(const std::string& key, const std::string& value) {
    // VALUES(col) is the upsert form both MySQL 8 and MariaDB accept.
    auto r = pool_->exec("INSERT INTO settings (k, v) VALUES (?,?) ON DUPLICATE KEY UPDATE v = VALUES(v)", {key, value});
    if (!r) return fail(r.error());
    return {};
}

double Store::SettingFloat(const std::string& key, double def) {
    std::string v = Setting(key);
    if (v.empty()) return def;
    return parseLeadingNumber(v).value_or(def);
}

Result<size_t> Store::settingKeyAmong(const std::string& key, const std::vector<std::string>& names) {
    if (names.empty()) return size_t{0};
    struct Kolasi {
        std::string charset, collation;
        KEL_FIELDS(Kolasi, F("charset", &Kolasi::charset), F("collation", &Kolasi::collation))
    };
    KTRY_SET(auto col, pool_->queryRow<Kolasi>("SELECT CHARACTER_SET_NAME AS charset, COLLATION_NAME AS collation FROM "
                                               "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                               "TABLE_NAME = 'settings' AND COLUMN_NAME = 'k'"));
    if (!col) return fail("kolom settings.k tidak ditemukan");
    const std::string charset = col->charset, collation = col->collation;
    auto plain = [](const std::string& n) {
        return !n.empty() && n.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
    };
    if (!plain(charset) || !plain(collation)) return fail("kolasi settings.k tidak dikenal: " + collation);
    // The key is compared under the column's own collation (an explicit COLLATE wins over the
    // names' implicit one).
    std::string sql = fmt::format("SELECT FIELD(CONVERT(? USING {}) COLLATE {}", charset, collation);
    db::Args args{key};
    for (const auto& n : names) {
        sql += fmt::format(", CONVERT(? USING {})", charset);
        args.emplace_back(n);
    }
    KTRY_SET(auto row, pool_->queryRow(sql + ")", args));
    return row ? static_cast<size_t>(row->i64(0)) : size_t{0};
}

namespace {

// The server's version text ("" when it answers no row).
Result<std::string> serverVersion(db::Pool& pool) {
    KTRY_SET(auto row, pool.queryRow("SELECT VERSION()"));
    return row ? row->str(0) : std::string();
}

}  // namespace

Result<std::string> Store::ServerVersion() { return serverVersion(*pool_); }

Result<std::string> TestConnection(const std::string& host, int port, const std::string& user,
                                   const std::string& password, const std::string& database, const std::string& charset) {
    DBConfig c;
    c.Host = host;
    c.Port = port;
    c.User = user;
    c.Password = password;
    c.Database = safeIdent(database);
    c.Charset = charset.empty() ? "utf8mb4" : charset;
    KTRY(periksaDBConfig(c));
    auto params = c.connParams(true);
    params.connectTimeoutSec = 8;
    const auto pool = db::Pool::create(params, db::PoolLimits{1, 1, std::chrono::minutes(1)});
    if (auto r = pool->ping(); !r) {
        Error e = r.error();
        // A connection that ends before the server has said anything: what listens at that address
        // is, most likely, not a database server.
        if (e.code == 2013 || e.code == 2006)
            e.msg += fmt::format(" sebelum server menjawab; periksa Host dan Port: yang mendengarkan di {}:{} mungkin "
                                 "bukan server database",
                                 c.Host, c.Port);
        return fail(e);
    }
    return serverVersion(*pool);
}

Result<StorePtr> OpenStore(const Config& config) {
    DBConfig c = config.DB;
    c.Database = safeIdent(c.Database);
    KTRY(periksaDBConfig(c));

    auto serverParams = c.connParams(false);
    serverParams.connectTimeoutSec = 8;  // the server ping waits 8 seconds at most
    // The pools close their connections when the last owner lets go: the server-level one at the
    // end of this function, the database one with the store (or here, when opening fails).
    const auto server = db::Pool::create(serverParams, db::PoolLimits{2, 2, std::chrono::minutes(30)});
    if (auto r = server->ping(); !r)
        return fail(fmt::format("tidak bisa konek ke {}:{} sebagai {} - {}", c.Host, c.Port, c.User, r.error().msg));

    const std::string version = serverVersion(*server).value_or("");
    const std::string charset = c.Charset.empty() ? "utf8mb4" : c.Charset;
    if (auto r = server->execText(fmt::format("CREATE DATABASE IF NOT EXISTS `{}` CHARACTER SET {} COLLATE {}",
                                              c.Database, charset, dialect::collation(version, charset)));
        !r)
        return fail(fmt::format("gagal membuat database {}: {}", c.Database, r.error().msg));

    auto shopParams = c.connParams(true);
    shopParams.columnLabel = &columnLabel;
    auto pool = db::Pool::create(shopParams, db::PoolLimits{});
    if (auto r = pool->ping(); !r)
        return fail(fmt::format("tidak bisa membuka database {}: {}", c.Database, r.error().msg));
    DBInfo info;
    info.Host = c.Host;
    info.Port = c.Port;
    info.User = c.User;
    info.Password = maskPassword(c.Password);
    info.Database = c.Database;
    info.ServerVer = serverVersion(*pool).value_or("");
    info.MaxOpenConn = pool->limits().maxOpen;
    info.Connected = true;

    auto store = std::make_shared<Store>(pool, c, info, dialect::isMariaDB(info.ServerVer));
    // Two programs opening one database at the same moment (two PCs, or two starts on one) upgrade
    // and fill it one after the other: the second finds the work done instead of adding the same
    // column again. The server's named lock is held by a connection of its own (outside the shop
    // pool) for the whole of it, and let go when that connection closes, also on a failure.
    const auto kunci = db::Pool::create(shopParams, db::PoolLimits{1, 1, std::chrono::minutes(30)});
    KTRY_SET(auto lease, kunci->acquire());
    for (int kali = 1;; ++kali) {
        // Waits of 20 seconds: within the connection's 30-second reading limit.
        KTRY_SET(auto got, lease->queryRow("SELECT GET_LOCK(CONCAT('kelantra_upgrade_', MD5(DATABASE())), 20)"));
        if (got && !got->isNull(0) && got->i64(0) == 1) break;
        if (kali >= 30) return fail("database sedang disiapkan program lain terlalu lama; coba buka lagi nanti");
    }
    auto siap = [&]() -> Result<void> {
        KTRY(store->migrate());
        KTRY(store->seed());
        KTRY(siapkanRingkasan(*store));
        return {};
    }();
    lease = db::Lease();
    kunci->close();
    KTRY(siap);
    return store;
}

}  // namespace kel
