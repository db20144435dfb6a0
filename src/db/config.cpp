/*
 * Finds the data folder, reads and writes config.json there, and turns the settings into
 * connection parameters. configPath, LoadConfig and SaveConfig all go through dataDir, so each
 * call repeats the folder search. LoadConfig matches keys regardless of letter case, then lets
 * KASIR_DB_* environment variables override the file and fills in defaults. SaveConfig writes a
 * temporary file and replaces the old one in a single step.
 */
#include "db/config.hpp"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "common/text.hpp"
#include "platform/platform.hpp"

namespace fs = std::filesystem;

namespace kel {

Result<void> periksaDBConfig(const DBConfig& c) {
    static const char* const known[] = {"utf8mb4", "utf8mb3", "utf8"};
    // An empty charset is checked as utf8mb4, the same value connParams and LoadConfig fall back
    // to.
    const std::string cs = c.Charset.empty() ? "utf8mb4" : c.Charset;
    if (std::find(std::begin(known), std::end(known), cs) == std::end(known))
        return fail(fmt::format("charset database \"{}\" tidak dikenal: pakai utf8mb4", cs));
    if (c.Database.starts_with("-")) return fail("nama database tidak boleh diawali tanda \"-\"");
    if (c.Port < 1 || c.Port > 65535) return fail("Port harus antara 1 dan 65535");
    return {};
}

std::string maskPassword(const std::string& pw) { return pw.empty() ? "(kosong)" : "••••••"; }

db::ConnParams DBConfig::connParams(bool withDatabase) const {
    db::ConnParams p;
    p.host = Host;
    p.port = Port;
    p.user = User;
    p.password = Password;
    p.database = withDatabase ? Database : std::string();
    p.charset = Charset.empty() ? "utf8mb4" : Charset;
    return p;
}

json DBConfig::Redacted() const {
    json j = json::object();
    j["host"] = Host;
    j["port"] = Port;
    j["user"] = User;
    j["password"] = maskPassword(Password);
    j["database"] = Database;
    j["charset"] = Charset;
    return j;
}

// ---------------------------------------------------------------- folders

std::string appDir() {
    // A set but empty variable is ignored; an empty executable folder falls back to the current
    // folder ".".
    if (auto v = platform::getenvCI("kelantra_app_DIR"); v && !v->empty()) return *v;
    std::string d = platform::executableDir();
    return d.empty() ? "." : d;
}

bool installedSystemWide() {
    std::error_code ec;
    // The error code absorbs failures, so a folder that cannot be read counts as not installed.
    return fs::is_regular_file(platform::fsPath(appDir()) / "installed.marker", ec);
}

bool writableDir(const std::string& dir) {
    // The probe file gets a random name so it cannot collide with a leftover or a concurrent
    // probe; it is removed right away and only its creation counts.
    const std::string p = platform::pathText(platform::fsPath(dir) / (".kasir-write-test-" + platform::randomHex(8)));
    if (!platform::createPrivateFile(p)) return false;
    platform::removeFile(p);
    return true;
}

bool systemProgramFolder(const std::string& dir) {
    // Compared as written, in lower case with forward slashes, so a Windows path reads the same here.
    std::string p = lowerASCII(dir);
    std::replace(p.begin(), p.end(), '\\', '/');
    // Normalising folds "a/./b" and "x/../b" into their plain form; trailing slashes are trimmed
    // afterwards so "/usr/" equals "/usr".
    p = fs::path(p).lexically_normal().generic_string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::vector<std::string> parts;
    // Path iteration gives the components: "/opt/kasir/bin" yields "/", "opt", "kasir", "bin".
    for (const auto& part : fs::path(p)) parts.push_back(part.generic_string());
    if (std::any_of(parts.begin(), parts.end(),
                    [](const std::string& x) { return x == "program files" || x == "program files (x86)"; }))
        return true;
    auto under = [&](const std::string& top) { return p == top || p.starts_with(top + "/"); };
    if (under("/usr") || under("/bin") || under("/sbin")) return true;
    // "/opt/kasir/bin" counts as a system folder, but "/opt/kasir" does not, because its last part
    // is "kasir". For "C:\Program Files\Kelantra" the lower-casing and slash swap give "c:/program
    // files/kelantra", whose parts include "program files".
    return under("/opt") && (parts.back() == "bin" || parts.back() == "sbin");
}

std::string dataDir() {
    // The order of choice is the environment variable, then the system-wide install folder, then
    // the program's own writable folder, then the shared or per-user bases, then a fallback.
    if (auto v = platform::getenvCI("KASIR_DATA_DIR"); v && !v->empty()) return *v;
    if (installedSystemWide()) return platform::pathText(platform::fsPath(platform::machineWideBase()) / "Kelantra" / "settings");
    // A copy of the program unpacked into a folder of its own keeps its data beside it.
    const std::string app = appDir();
    const bool system = systemProgramFolder(app);
    if (!system && writableDir(app)) return app;
    // For each base in turn, a folder that already holds config.json wins; otherwise the first one
    // that can be created and written to wins.
    for (const std::string& base : {platform::getenvCI("ProgramData").value_or(""), platform::perUserBase()}) {
        if (base.empty()) continue;
        const std::string dir = platform::pathText(platform::fsPath(base) / "Kelantra" / "settings");
        std::error_code ec;
        if (fs::is_regular_file(platform::fsPath(dir) / "config.json", ec)) return dir;
        if (platform::makeSharedDir(dir) && writableDir(dir)) return dir;
    }
    // Nowhere to write: the program folder, unless it is a system folder (then the user's own,
    // where saving fails with its reason instead of writing among the system's programs).
    if (system) return platform::pathText(platform::fsPath(platform::perUserBase()) / "Kelantra" / "settings");
    return app;
}

std::string configPath() { return platform::pathText(platform::fsPath(dataDir()) / "config.json"); }

// ---------------------------------------------------------------- load / save

namespace {

// Key names in config.json are matched without regard to letter case.
const json* findCI(const json& obj, const std::string& key) {
    // An exact key match is tried first; otherwise the first key that equals it
    // case-insensitively, in the object's order, is taken.
    if (!obj.is_object()) return nullptr;
    if (auto it = obj.find(key); it != obj.end()) return &*it;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (lowerASCII(it.key()) == lowerASCII(key)) return &it.value();
    return nullptr;
}

template <class T>
void take(const json& obj, const std::string& key, T& out) {
    // An absent key leaves the default already in the output.
    if (const json* v = findCI(obj, key)) decodeValue(*v, out, key);
}

Config decodeConfig(const json& j) {
    Config c;
    // A JSON null at the top level is accepted: findCI then finds nothing, and every setting keeps
    // its default.
    if (!j.is_object() && !j.is_null()) throw DecodeError(std::string("config harus berupa objek, bukan ") + jsonTypeName(j));
    if (const json* d = findCI(j, "db")) {
        if (!d->is_object() && !d->is_null()) throw DecodeError("nilai \"db\" harus objek");
        if (d->is_object()) {
            take(*d, "host", c.DB.Host);
            take(*d, "port", c.DB.Port);
            take(*d, "user", c.DB.User);
            take(*d, "password", c.DB.Password);
            take(*d, "database", c.DB.Database);
            take(*d, "charset", c.DB.Charset);
        }
    }
    take(j, "shopName", c.ShopName);
    take(j, "printer", c.Printer);
    return c;
}

}  // namespace

// The charset, shop name and printer are left out when they are empty; the password is written as
// it stands.
json encodeConfig(const Config& cfg) {
    json db = json::object();
    db["host"] = cfg.DB.Host;
    db["port"] = cfg.DB.Port;
    db["user"] = cfg.DB.User;
    db["password"] = cfg.DB.Password;
    db["database"] = cfg.DB.Database;
    if (!cfg.DB.Charset.empty()) db["charset"] = cfg.DB.Charset;
    json j = json::object();
    j["db"] = db;
    if (!cfg.ShopName.empty()) j["shopName"] = cfg.ShopName;
    if (!cfg.Printer.empty()) j["printer"] = cfg.Printer;
    return j;
}

// A missing file is normally no error, and the defaults plus the environment overrides are
// returned. On a system-wide install without KASIR_DATA_DIR it is an error instead, and any other
// open failure reports errno's text.
std::pair<Config, std::optional<Error>> LoadConfig() {
    Config cfg;
    const std::string path = configPath();
    std::ifstream in(platform::fsPath(path), std::ios::binary);
    if (!in) {
        // errno is saved before fs::exists runs, because that call may change it.
        const int err = errno;
        std::error_code ec;
        const bool exists = fs::exists(platform::fsPath(path), ec);
        if (!exists && err == ENOENT) {
            auto dd = platform::getenvCI("KASIR_DATA_DIR");
            if (installedSystemWide() && (!dd || dd->empty()))
                return {cfg, Error(fmt::format("config installer tidak ditemukan di {} - data penjualan tidak dibuka "
                                               "untuk mencegah tersambung ke database yang salah",
                                               path))};
        } else {
            return {cfg, Error(fmt::format("open {}: {}", path, platform::errnoText(err)))};
        }
    } else {
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            cfg = decodeConfig(json::parse(ss.str()));
        } catch (const std::exception& e) {
            // A parse or decode failure returns fresh defaults, not the partly decoded settings.
            return {Config{}, Error(std::string("config.json tidak valid: ") + e.what())};
        }
    }
    // The overrides apply after the file, and also when there was no file.
    auto env = [](const char* name) { return platform::getenvCI(name); };
    if (auto v = env("KASIR_DB_HOST"); v && !v->empty()) cfg.DB.Host = *v;
    if (auto v = env("KASIR_DB_PORT"); v && !v->empty()) {
        // A number past int's range stays out of range (and is refused) instead of wrapping around.
        if (auto n = parseIntStrict(*v)) cfg.DB.Port = static_cast<int>(std::clamp<int64_t>(*n, -1, 65536));
    }
    if (auto v = env("KASIR_DB_USER"); v && !v->empty()) cfg.DB.User = *v;
    // Unlike the other variables, a set but empty password is taken, so the environment can clear
    // it.
    if (auto v = env("KASIR_DB_PASSWORD")) cfg.DB.Password = *v;
    if (auto v = env("KASIR_DB_NAME"); v && !v->empty()) cfg.DB.Database = *v;
    if (auto v = env("KASIR_DB_CHARSET"); v && !v->empty()) cfg.DB.Charset = *v;
    // Filled after the overrides, so a file or environment value of 0 ends up as 3306.
    if (cfg.DB.Port == 0) cfg.DB.Port = 3306;
    if (cfg.DB.Charset.empty()) cfg.DB.Charset = "utf8mb4";
    return {cfg, std::nullopt};
}

Result<void> SaveConfig(const Config& cfg) {
    const std::string target = configPath();
    const std::string dir = platform::pathText(platform::fsPath(target).parent_path());
    // The temporary file sits in the target's own folder, so the replacement is a move within one
    // file system.
    const std::string tmp = platform::pathText(platform::fsPath(dir) / (".config-" + platform::randomHex(8) + ".tmp"));
    // Written whole and synced under a temporary name, then moved over the old file in one step.
    auto fd = platform::createPrivateFile(tmp);
    if (!fd) return fail(fmt::format("tidak bisa menulis folder pengaturan {}: {}", dir, fd.error().msg));
    KTRY(platform::writeAndSync(std::move(*fd), tmp, encodeConfig(cfg).dump(2)));
    if (auto moved = platform::replaceFile(tmp, target); !moved) {
        // The temporary file is removed when the replace fails, so failed saves leave no stray
        // files behind.
        platform::removeFile(tmp);
        return fail(fmt::format("gagal mengganti config.json: rename {} {}: {}", tmp, target, moved.error().msg));
    }
    return {};
}

}  // namespace kel
