#include "backup/backup.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>
#include <sodium.h>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace kel {

#ifdef _WIN32
const char* const kMysqldumpTool = "mysqldump.exe";
const char* const kMysqlTool = "mysql.exe";
#else
const char* const kMysqldumpTool = "mysqldump";
const char* const kMysqlTool = "mysql";
#endif

namespace {

constexpr size_t kMaxLine = 4u << 20;

std::string toolMissing(const std::string& name) {
    return fmt::format("{} tidak ditemukan. Backup hanya bisa jalan kalau MySQL client terpasang", name);
}

// A path without redundant separators, dots or a trailing separator.
std::string cleanPath(const std::string& p) {
    std::string s = platform::pathText(platform::fsPath(p).lexically_normal());
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Text of a failed tool run: its standard error, trimmed, or the process failure.
std::string toolFailure(const platform::ProcessOutcome& o) {
    std::string e = trim(o.stderrText);
    return e.empty() ? o.failureText() : e;
}

// The backup procedure on a given configuration (shared by BackupDB and the safety backup).
Result<std::string> backupWith(const StoreSource& source, const Config& cfg) {
    KTRY(periksaDBConfig(cfg.DB));
    KTRY_SET(auto store, source());
    KTRY_WRAP(store->ServerVersion(), "koneksi database gagal");
    KTRY_SET(std::string tool, cariMySQLTool(kMysqldumpTool));

    const std::string dir = backupDir();
    if (auto r = platform::makePrivateDir(dir); !r) return fail(wrap("tidak bisa membuat folder backup", r.error()));
    std::error_code ec;
    auto file = namaBackupBaru(dir);
    if (!file) return fail(wrap("tidak bisa mencadangkan file backup", file.error()));

    const fs::path written = platform::fsPath(*file);
    platform::ChildCommand cmd;
    cmd.program = tool;
    cmd.args = argumenKoneksiMySQL(cfg.DB, false);
    for (const char* a2 : {"--single-transaction", "--routines", "--triggers", "--events"}) cmd.args.emplace_back(a2);
    cmd.args.push_back("--result-file=" + *file);
    cmd.args.push_back(cfg.DB.Database);
    cmd.extraEnv = {{"MYSQL_PWD", cfg.DB.Password}};
    auto run = platform::runProcess(cmd);
    if (!run || !run->ok()) {
        fs::remove(written, ec);
        return fail(fmt::format("mysqldump gagal: {}", run ? toolFailure(*run) : run.error().msg));
    }

    const uintmax_t size = fs::file_size(written, ec);
    if (ec) return fail(fmt::format("file backup tidak terbentuk: stat {}: {}", *file, ec.message()));
    if (size == 0) {
        fs::remove(written, ec);
        return fail(fmt::format("backup kosong - database {} belum berisi tabel apa pun", cfg.DB.Database));
    }
    if (!isiPunyaCreateTable(*file)) {
        fs::remove(written, ec);
        return fail(fmt::format("backup tidak valid: tidak ada statement CREATE TABLE di {}", *file));
    }
    return *file;
}

}  // namespace

Result<std::string> cariMySQLTool(const std::string& name) { return cariMySQLTool(name, platform::executableDir()); }

Result<std::string> cariMySQLTool(const std::string& name, const std::string& programDir) {
    if (!programDir.empty()) {
        // The MariaDB installed beside the program on Windows brings its tools in mariadb\bin.
        const fs::path dir = platform::fsPath(programDir);
        for (const fs::path& cand : {dir / "mariadb" / "bin" / name, dir / "mysql" / "bin" / name, dir / "bin" / name})
            if (platform::isNonFolder(platform::pathText(cand))) return platform::pathText(cand);
    }
    if (auto p = platform::findInPath(name)) return *p;
#ifdef _WIN32
    for (const char* base : {"C:\\Program Files\\MySQL", "C:\\wamp64\\bin\\mysql", "C:\\xampp\\mysql\\bin"}) {
        std::vector<std::string> cands;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(base, ec)) {
            fs::path c = e.path() / "bin" / name;
            if (fs::exists(c, ec)) cands.push_back(platform::pathText(c));
        }
        if (cands.empty()) {
            fs::path c = fs::path(base) / "bin" / name;
            if (fs::exists(c, ec)) cands.push_back(platform::pathText(c));
        }
        std::sort(cands.begin(), cands.end(), std::greater<>());
        for (const auto& c : cands)
            if (platform::isNonFolder(c)) return c;
    }
#endif
    return fail(toolMissing(name));
}

std::vector<std::string> argumenKoneksiMySQL(const DBConfig& c, bool denganDatabase) {
    std::vector<std::string> args{"--host=" + c.Host, "--port=" + std::to_string(c.Port), "--user=" + c.User,
                                  "--protocol=TCP", "--default-character-set=utf8mb4"};
    if (denganDatabase && !c.Database.empty()) args.push_back("--database=" + c.Database);
    return args;
}

Result<std::string> namaBackupBaru(const std::string& folder) {
    static const bool sodiumReady = sodium_init() >= 0;
    (void)sodiumReady;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto now = clock::now();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm = localTm(now);
        std::string name = fmt::format("kasir-{:04}{:02}{:02}-{:02}{:02}{:02}.{:03}-{}.sql", tm.tm_year + 1900,
                                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms,
                                       randombytes_random());
        std::string full = platform::pathText(platform::fsPath(folder) / name);
        // Owner-only: a backup holds every row of the shop, account hashes included.
        auto made = platform::createPrivateFile(full);
        const int err = errno;
        if (made) return full;
        if (err != EEXIST) return fail(fmt::format("open {}: {}", full, made.error().msg));
    }
    return fail(fmt::format("open {}: tidak ada nama file yang masih bebas", folder));
}

bool isiPunyaCreateTable(const std::string& path) {
    const File f{std::fopen(path.c_str(), "rb")};
    if (!f) return false;
    std::string line;
    char buf[65536];
    bool found = false, tooLong = false;
    while (!found && !tooLong) {
        size_t n = std::fread(buf, 1, sizeof buf, f.get());
        if (n == 0) break;
        size_t pos = 0;
        while (pos < n) {
            const char* nl = static_cast<const char*>(std::memchr(buf + pos, '\n', n - pos));
            size_t end = nl ? static_cast<size_t>(nl - buf) : n;
            line.append(buf + pos, end - pos);
            if (line.size() > kMaxLine) {
                tooLong = true;
                break;
            }
            if (!nl) break;
            if (line.find("CREATE TABLE") != std::string::npos) {
                found = true;
                break;
            }
            line.clear();
            pos = end + 1;
        }
    }
    const bool readError = std::ferror(f.get()) != 0;
    if (found) return true;
    if (tooLong || readError) return false;
    return line.find("CREATE TABLE") != std::string::npos;  // a last line without a line feed
}

std::string backupDir() { return platform::pathText(platform::fsPath(dataDir()) / "backup"); }

Result<std::string> BackupDB(const StoreSource& source) {
    auto [cfg, err] = LoadConfig();
    if (err) return fail(*err);
    return backupWith(source, cfg);
}

Result<std::vector<BackupInfo>> ListBackups() {
    const std::string dir = backupDir();
    std::error_code ec;
    fs::directory_iterator it(platform::fsPath(dir), ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return std::vector<BackupInfo>{};
        return fail(fmt::format("open {}: {}", dir, ec.message()));
    }
    struct Entry {
        BackupInfo info;
        TimePoint mtime;
    };
    std::vector<Entry> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return fail(fmt::format("readdir {}: {}", dir, ec.message()));
        const std::string name = platform::pathText(it->path().filename());
        std::string lower = lowerASCII(name);
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".sql") != 0) continue;
        std::error_code e2;
        if (it->is_directory(e2)) continue;
        const uintmax_t size = it->file_size(e2);
        if (e2) continue;
        const auto written = it->last_write_time(e2);
        if (e2) continue;
        const TimePoint mt = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written));
        found.push_back({BackupInfo{name, platform::pathText(platform::fsPath(dir) / it->path().filename()),
                                    static_cast<int64_t>(size) / 1024, fmtDateTime(mt), ""},
                         mt});
    }
    std::stable_sort(found.begin(), found.end(), [](const Entry& x, const Entry& y) { return x.mtime > y.mtime; });
    std::vector<BackupInfo> out;
    out.reserve(found.size());
    for (auto& e : found) out.push_back(std::move(e.info));
    return out;
}

Result<void> RestoreDB(const StoreSource& source, const std::string& path) {
    auto [cfg, err] = LoadConfig();
    if (err) return fail(*err);

    const std::string name = platform::pathText(platform::fsPath(path).filename());
    auto dot = name.rfind('.');
    if (name.rfind("kasir-", 0) != 0 || dot == std::string::npos || lowerASCII(name.substr(dot)) != ".sql")
        return fail("hanya backup .sql milik aplikasi yang boleh di-restore");

    const std::string target = platform::pathText(platform::fsPath(backupDir()) / platform::fsPath(name));
    if (path != name && lowerASCII(cleanPath(path)) != lowerASCII(cleanPath(target)))
        return fail("file restore harus berada di folder backup aplikasi");
    if (!platform::isNonFolder(target)) return fail(fmt::format("file backup tidak ditemukan: {}", target));
    if (!isiPunyaCreateTable(target)) return fail("file backup tidak valid: tidak ada CREATE TABLE");

    auto safety = backupWith(source, cfg);
    if (!safety) return fail(wrap("backup otomatis gagal, restore dibatalkan", safety.error()));

    KTRY_SET(std::string tool, cariMySQLTool(kMysqlTool));
    const auto in = platform::openForReading(target);
    if (!in) return fail(fmt::format("file backup tidak bisa dibuka: open {}: {}", target, in.error().msg));

    platform::ChildCommand cmd;
    cmd.program = tool;
    cmd.args = argumenKoneksiMySQL(cfg.DB, true);
    cmd.args.push_back("--binary-mode");
    cmd.extraEnv = {{"MYSQL_PWD", cfg.DB.Password}};
    cmd.stdinFd = in->get();
    auto run = platform::runProcess(cmd);
    if (!run || !run->ok())
        return fail(fmt::format("restore gagal (data lama sudah tersimpan di {}): {}",
                                platform::pathText(platform::fsPath(*safety).filename()),
                                run ? toolFailure(*run) : run.error().msg));
    return {};
}

}  // namespace kel
