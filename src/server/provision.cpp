// --provision-local-db: turns the freshly installed local database server into the shop's own.
// It checks that it talks to exactly the bundled server (its data folder, its version, the
// password-less root@localhost), creates the shop database and the application account with a
// random password, saves a second random password for root in a recovery file before locking root
// with it, and writes config.json for the application account. It never runs twice.
#include "server/provision.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "common/text.hpp"
#include "db/config.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"
#include "platform/platform.hpp"

namespace fs = std::filesystem;

namespace kel {

namespace {

const char* const kDatabase = "kelantra_db";
const char* const kAppUser = "kelantra_app";
const char* const kAppHost = "127.0.0.1";
const char* const kRecoveryFile = "root-password.txt";
// The version of the server shipped with the Windows installer; elsewhere the run command names
// the server it started through KASIR_MYSQL_VERSI.
const char* const kBundledVersion = "8.4.7";

// A folder path without redundant separators or a trailing separator.
std::string cleanPath(const std::string& p) {
    std::string s = platform::pathText(platform::fsPath(p).lexically_normal());
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

bool isHexPassword(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Sets an environment variable for its lifetime, then puts back the previous value (or removes it).
class EnvRestore {
public:
    EnvRestore(std::string name) : name_(std::move(name)), old_(platform::getenvCI(name_)) {}
    ~EnvRestore() {
        if (active_) (void)platform::setenv(name_, old_);
    }
    Result<void> set(const std::string& value) {
        KTRY(platform::setenv(name_, value));
        active_ = true;
        return {};
    }

private:
    std::string name_;
    std::optional<std::string> old_;
    bool active_ = false;
};

// Creates the recovery file exclusively (owner-only) and writes the password and a line feed.
Result<void> saveRecoveryPassword(const std::string& path, const std::string& password) {
    auto fd = platform::createPrivateFile(path);
    if (!fd) return fail(fmt::format("gagal menyimpan password pemulihan root: open {}: {}", path, fd.error().msg));
    return platform::writeAndSync(std::move(*fd), path, password + "\n");
}

}  // namespace

Result<std::string> randomPassword() { return platform::randomHex(32); }

Result<void> provisionLocalDB(int port, const std::string& mysqlRootArg, const std::string& settingsDirArg,
                              const std::optional<std::string>& wantVersionArg) {
    // The port
    if (port < 1 || port > 65535) return fail(fmt::format("port MySQL tidak valid: {}", port));

    // Both folders made absolute
    std::error_code ec;
    fs::path mysqlRoot = fs::absolute(platform::fsPath(mysqlRootArg), ec);
    if (ec) return fail(fmt::format("{}: {}", mysqlRootArg, ec.message()));
    fs::path settingsDir = fs::absolute(platform::fsPath(settingsDirArg), ec);
    if (ec) return fail(fmt::format("{}: {}", settingsDirArg, ec.message()));

    // Never a second time: an existing config.json or recovery password refuses
    if (fs::exists(settingsDir / "config.json", ec))
        return fail("config.json sudah ada: provisioning baru ditolak agar koneksi lama tidak tertimpa");
    const fs::path recovery = mysqlRoot / kRecoveryFile;
    if (fs::exists(recovery, ec))
        return fail("root-password.txt sudah ada: provisioning ulang ditolak agar password tidak berubah");

    // Root, still without a password, on the local port
    db::ConnParams rootParams;
    rootParams.host = "127.0.0.1";
    rootParams.port = port;
    rootParams.user = "root";
    rootParams.password = "";
    rootParams.charset = "utf8mb4";
    // Each pool closes its connections when it goes out of scope, whatever way the command ends.
    const auto root = db::Pool::create(rootParams, db::PoolLimits{1, 1, std::chrono::minutes(30)});
    if (auto r = root->ping(); !r) return fail(wrap("MySQL bawaan tidak bisa dihubungi", r.error()));

    // Exactly the bundled server: its data folder, version and account
    struct Server {
        std::string datadir, version, user;
        KEL_FIELDS(Server, F("datadir", &Server::datadir), F("version", &Server::version), F("user", &Server::user))
    };
    KTRY_SET(auto row, root->queryRow<Server>("SELECT @@datadir AS datadir, VERSION() AS version, CURRENT_USER() AS user"));
    if (!row) return fail("SELECT @@datadir, VERSION(), CURRENT_USER(): tidak ada baris");
    const std::string datadir = row->datadir, version = row->version, user = row->user;
    const std::string expected = cleanPath(platform::pathText(mysqlRoot / "data"));
    if (lowerASCII(cleanPath(datadir)) != lowerASCII(expected))
        return fail(fmt::format("server di port {} bukan MySQL bawaan: datadir {} (harus {})", port, quoted(datadir),
                                quoted(expected)));
    std::string wantVersion = kBundledVersion;
    if (auto v = platform::getenvCI("KASIR_MYSQL_VERSI"); v && !v->empty()) wantVersion = *v;
    if (wantVersionArg) wantVersion = *wantVersionArg;
    if (version.rfind(wantVersion, 0) != 0 || lowerASCII(user) != "root@localhost")
        return fail(fmt::format("server yang terhubung tidak cocok: versi={}, user={}", quoted(version), quoted(user)));

    // Passwords: the application's first, then root's
    KTRY_SET(std::string appPassword, randomPassword());
    KTRY_SET(std::string rootPassword, randomPassword());
    // Account statements take no bound parameters; the passwords are spliced in, which is safe only
    // because they are our own 64 hexadecimal characters.
    if (!isHexPassword(appPassword) || !isHexPassword(rootPassword)) return fail("password acak tidak valid");

    // The database and the application's account
    const std::string coll = dialect::collation(version, "utf8mb4");
    const std::string stmts[] = {
        fmt::format("CREATE DATABASE IF NOT EXISTS `{}` CHARACTER SET utf8mb4 COLLATE {}", kDatabase, coll),
        fmt::format("CREATE USER '{}'@'{}' IDENTIFIED BY '{}'", kAppUser, kAppHost, appPassword),
        fmt::format("GRANT ALL PRIVILEGES ON `{}`.* TO '{}'@'{}'", kDatabase, kAppUser, kAppHost),
    };
    for (const auto& s : stmts)
        if (auto r = root->execText(s); !r) return fail(wrap("gagal membuat akun aplikasi", r.error()));

    // The new account can log in
    DBConfig appDB;
    appDB.Host = "127.0.0.1";
    appDB.Port = port;
    appDB.User = kAppUser;
    appDB.Password = appPassword;
    appDB.Database = kDatabase;
    appDB.Charset = "utf8mb4";
    {
        const auto app = db::Pool::create(appDB.connParams(true), db::PoolLimits{1, 1, std::chrono::minutes(30)});
        if (auto r = app->ping(); !r) return fail(wrap("akun aplikasi baru tidak bisa login", r.error()));
    }

    // The recovery copy is on disk before root's password changes
    KTRY(saveRecoveryPassword(platform::pathText(recovery), rootPassword));

    // Root locked
    if (auto r = root->execText(fmt::format("ALTER USER 'root'@'localhost' IDENTIFIED BY '{}'", rootPassword)); !r)
        return fail(fmt::format("gagal mengunci akun root (password pemulihan ada di {}): {}", platform::pathText(recovery),
                                r.error().msg));

    // config.json in the settings folder
    fs::create_directories(settingsDir, ec);
    if (ec) return fail(fmt::format("mkdir {}: {}", platform::pathText(settingsDir), ec.message()));
    {
        EnvRestore env("KASIR_DATA_DIR");
        KTRY(env.set(platform::pathText(settingsDir)));
        Config cfg;
        cfg.DB = appDB;
        cfg.ShopName = "KELANTRA";
        cfg.Printer = "EPSON TM-T82";
        if (auto r = SaveConfig(cfg); !r)
            return fail(wrap("akun sudah dibuat tapi config.json gagal ditulis (root-password.txt tersimpan)", r.error()));
    }
    return {};
}

}  // namespace kel
