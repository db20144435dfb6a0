#include "backup/backup.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <sodium.h>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "store/penjualan.hpp"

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
// The end of a safety backup's name, before ".sql".
constexpr const char* kAkhiranPengaman = "-pengaman";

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

// ---- what a dump holds ---------------------------------------------------------------------
//
// A dump from mysqldump ends with the line "-- Dump completed ..."; the program's own backups carry
// one more line after it, the manifest: the size and SHA-256 of everything before it and each
// table's row count. A restore reads the whole file before it touches the database: a file cut
// short (at any point: inside a statement or between two tables) lacks the closing line or no
// longer matches its manifest, and a file changed afterwards no longer matches its checksum.

constexpr std::string_view kPenutupDump = "-- Dump completed";
constexpr std::string_view kAwalManifest = "-- kelantra-manifest ";

std::string hexOf(const unsigned char* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += fmt::format("{:02x}", p[i]);
    return out;
}

// Reads a dump's bytes once: the checksum, the tables it creates, the rows it inserts into each
// (the tuples of its INSERT statements, counted outside quoted texts) and its last line.
class PemindaiDump {
public:
    PemindaiDump() { crypto_hash_sha256_init(&sha_); }

    void feed(const char* p, size_t n) {
        crypto_hash_sha256_update(&sha_, reinterpret_cast<const unsigned char*>(p), n);
        for (size_t i = 0; i < n; ++i) step(p[i]);
    }
    // Once every byte is in.
    void finish() {
        endLine();
        unsigned char out[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&sha_, out);
        sha256 = hexOf(out, sizeof out);
    }

    std::map<std::string, int64_t> tabel;  // rows by table name
    std::string sha256;
    std::string barisTerakhir;  // the beginning of the last line that is not blank

private:
    enum class Mode { Line, Name, Values, Rows };
    static constexpr size_t kHead = 256;

    void step(char c) {
        // An INSERT's rows may run over several lines (MariaDB writes one row a line): its
        // statement ends at its semicolon, every other statement at the end of its line.
        if (c == '\n' && mode_ != Mode::Rows) return endLine();
        if (head_.size() < kHead) head_.push_back(c);
        switch (mode_) {
            case Mode::Line:
                if (head_ == "INSERT INTO `" || head_ == "CREATE TABLE `") {
                    insert_ = head_[0] == 'I';
                    name_.clear();
                    mode_ = Mode::Name;
                }
                break;
            case Mode::Name:
                // A back-quote ends the name unless another one follows (a doubled back-quote).
                if (quote_) {
                    quote_ = false;
                    if (c == '`') {
                        name_.push_back('`');
                        break;
                    }
                    tabel.try_emplace(name_, 0);
                    mode_ = insert_ ? Mode::Values : Mode::Line;
                    if (insert_) window_ = std::string(1, c);
                    break;
                }
                if (c == '`') quote_ = true;
                else name_.push_back(c);
                break;
            case Mode::Values:
                // The rows begin after " VALUES" (a column list before it is not a row).
                window_.push_back(c);
                if (window_.size() > 7) window_.erase(0, window_.size() - 7);
                if (window_ == " VALUES") {
                    mode_ = Mode::Rows;
                    depth_ = 0;
                }
                break;
            case Mode::Rows:
                if (inString_) {
                    if (escaped_) escaped_ = false;
                    else if (c == '\\') escaped_ = true;
                    else if (c == '\'') inString_ = false;
                } else if (c == '\'') {
                    inString_ = true;
                } else if (c == '(') {
                    if (depth_++ == 0) ++tabel[name_];
                } else if (c == ')' && depth_ > 0) {
                    --depth_;
                } else if (c == ';' && depth_ == 0) {
                    mode_ = Mode::Line;  // the statement ended; its line ends at the next line feed
                }
                break;
        }
    }

    void endLine() {
        if (head_.find_first_not_of(" \t\r") != std::string::npos) barisTerakhir = head_;
        head_.clear();
        mode_ = Mode::Line;
        quote_ = inString_ = escaped_ = false;
    }

    crypto_hash_sha256_state sha_{};
    std::string head_, name_, window_;
    Mode mode_ = Mode::Line;
    bool insert_ = false, quote_ = false, inString_ = false, escaped_ = false;
    int64_t depth_ = 0;
};

// Feeds the first `size` bytes of the file to the scanner.
Result<void> pindai(const std::string& path, uint64_t size, PemindaiDump& p) {
    std::ifstream in(platform::fsPath(path), std::ios::binary);
    if (!in) return fail(fmt::format("file backup tidak bisa dibuka: open {}", path));
    std::vector<char> buf(1 << 20);
    while (size > 0) {
        const auto want = static_cast<std::streamsize>(std::min<uint64_t>(size, buf.size()));
        in.read(buf.data(), want);
        const auto n = in.gcount();
        if (n <= 0) return fail(fmt::format("file backup tidak bisa dibaca: read {}", path));
        p.feed(buf.data(), static_cast<size_t>(n));
        size -= static_cast<uint64_t>(n);
    }
    p.finish();
    return {};
}

// What a restore needs to know of a backup: its tables with their row counts.
struct IsiBackup {
    std::map<std::string, int64_t> tabel;
    bool bermanifest = false;
};

std::string tidakUtuh(const std::string& why) {
    return "file backup tidak utuh (" + why + "); database tidak diubah";
}

// Reads a whole backup and answers its contents, or why it is not a complete dump.
Result<IsiBackup> bacaIsiBackup(const std::string& path) {
    std::error_code ec;
    const uint64_t size = fs::file_size(platform::fsPath(path), ec);
    if (ec) return fail(fmt::format("file backup tidak bisa dibaca: {}", ec.message()));
    // The manifest, when there is one, is the last line.
    uint64_t body = size;
    std::optional<json> manifest;
    {
        std::ifstream in(platform::fsPath(path), std::ios::binary);
        const uint64_t tail = std::min<uint64_t>(size, 1 << 20);
        std::string t(static_cast<size_t>(tail), '\0');
        in.seekg(static_cast<std::streamoff>(size - tail));
        if (!in || !in.read(t.data(), static_cast<std::streamsize>(t.size())))
            return fail(fmt::format("file backup tidak bisa dibaca: read {}", path));
        std::string_view v(t);
        if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
        const size_t nl = v.rfind('\n');
        const std::string_view last = nl == std::string_view::npos ? v : v.substr(nl + 1);
        if (last.starts_with(kAwalManifest)) {
            manifest = json::parse(last.substr(kAwalManifest.size()), nullptr, false);
            if (manifest->is_discarded() || !manifest->is_object()) return fail(tidakUtuh("manifest rusak"));
            body = size - tail + (nl == std::string_view::npos ? 0 : nl + 1);
        }
    }
    PemindaiDump p;
    KTRY(pindai(path, body, p));
    if (!p.barisTerakhir.starts_with(kPenutupDump)) return fail(tidakUtuh("penutup mysqldump tidak ada, file terpotong"));
    IsiBackup isi{p.tabel, manifest.has_value()};
    if (!manifest) return isi;
    try {
        if (manifest->at("ukuran").get<uint64_t>() != body) return fail(tidakUtuh("ukuran tidak sama dengan manifest"));
        if (manifest->at("sha256").get<std::string>() != p.sha256) return fail(tidakUtuh("checksum tidak cocok, isi berubah"));
        if (manifest->at("tabel").get<std::map<std::string, int64_t>>() != p.tabel)
            return fail(tidakUtuh("tabel atau jumlah baris tidak sama dengan manifest"));
    } catch (const json::exception&) {
        return fail(tidakUtuh("manifest rusak"));
    }
    return isi;
}

// Adds the manifest line to a dump mysqldump has just written.
Result<void> tulisManifest(const std::string& path) {
    std::error_code ec;
    const uint64_t size = fs::file_size(platform::fsPath(path), ec);
    if (ec) return fail(fmt::format("stat {}: {}", path, ec.message()));
    PemindaiDump p;
    KTRY(pindai(path, size, p));
    if (!p.barisTerakhir.starts_with(kPenutupDump)) return fail("mysqldump tidak menulis penutup dump");
    json m = json::object();
    m["versi"] = 1;
    m["ukuran"] = size;
    m["sha256"] = p.sha256;
    m["tabel"] = p.tabel;
    const std::string line = std::string(kAwalManifest) + m.dump() + "\n";
    std::ofstream out(platform::fsPath(path), std::ios::binary | std::ios::app);
    out << line;
    out.close();
    if (!out) return fail(fmt::format("write {}: manifest tidak tertulis", path));
    return {};
}

// The backup procedure on a given configuration (shared by BackupDB and the safety backup).
Result<std::string> backupWith(const StoreSource& source, const Config& cfg, bool pengaman) {
    KTRY(periksaDBConfig(cfg.DB));
    KTRY_SET(auto store, source());
    KTRY_WRAP(store->ServerVersion(), "koneksi database gagal");
    KTRY_SET(std::string tool, cariMySQLTool(kMysqldumpTool));

    const std::string dir = backupDir();
    if (auto r = platform::makePrivateDir(dir); !r) return fail(wrap("tidak bisa membuat folder backup", r.error()));
    std::error_code ec;
    auto file = namaBackupBaru(dir, pengaman);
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
    if (auto m = tulisManifest(*file); !m) {
        fs::remove(*file, ec);
        return fail(wrap("backup tidak lengkap", m.error()));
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

Result<std::string> namaBackupBaru(const std::string& folder, bool pengaman) {
    static const bool sodiumReady = sodium_init() >= 0;
    (void)sodiumReady;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto now = clock::now();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm = localTm(now);
        std::string name = fmt::format("kasir-{:04}{:02}{:02}-{:02}{:02}{:02}.{:03}-{}{}.sql", tm.tm_year + 1900,
                                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms,
                                       randombytes_random(), pengaman ? kAkhiranPengaman : "");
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
    return backupWith(source, cfg, false);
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
        const std::string akhiran = std::string(kAkhiranPengaman) + ".sql";
        const bool pengaman = lower.size() > akhiran.size() && lower.ends_with(akhiran);
        found.push_back({BackupInfo{name, platform::pathText(platform::fsPath(dir) / it->path().filename()),
                                    static_cast<int64_t>(size) / 1024, fmtDateTime(mt), "", pengaman},
                         mt});
    }
    std::stable_sort(found.begin(), found.end(), [](const Entry& x, const Entry& y) { return x.mtime > y.mtime; });
    std::vector<BackupInfo> out;
    out.reserve(found.size());
    for (auto& e : found) out.push_back(std::move(e.info));
    return out;
}

namespace {

// Drops every table and view of the shop database, so that what a dump then creates is all there
// is (a table the dump does not hold would otherwise keep its rows beside the restored ones).
Result<void> kosongkan(Store& store) {
    const auto pool = store.poolPanjang();
    auto jalan = [&]() -> Result<void> {
        KTRY_SET(auto lease, pool->acquire());
        KTRY(lease->execText("SET FOREIGN_KEY_CHECKS = 0"));
        struct Tabel {
            std::string nama, jenis;
            KEL_FIELDS(Tabel, F("nama", &Tabel::nama), F("jenis", &Tabel::jenis))
        };
        KTRY_SET(auto rows, lease->query<Tabel>("SELECT table_name AS nama, table_type AS jenis FROM information_schema.tables "
                                                "WHERE table_schema = DATABASE()"));
        for (const auto& r : rows) {
            std::string name;
            for (char c : r.nama) name += c == '`' ? std::string("``") : std::string(1, c);
            const bool view = r.jenis == "VIEW";
            KTRY(lease->execText(fmt::format("DROP {} IF EXISTS `{}`", view ? "VIEW" : "TABLE", name)));
        }
        return {};
    };
    auto r = jalan();
    pool->close();
    return r;
}

// Whether the database now holds exactly the backup's tables with their row counts.
Result<void> periksaHasil(Store& store, const IsiBackup& isi) {
    const auto pool = store.poolPanjang();
    auto jalan = [&]() -> Result<void> {
        KTRY_SET(auto rows, pool->query("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                                        "AND table_type = 'BASE TABLE'"));
        std::map<std::string, int64_t> ada;
        for (const auto& r : rows) {
            std::string name;
            for (char c : r.str(0)) name += c == '`' ? std::string("``") : std::string(1, c);
            KTRY_SET(auto n, pool->queryRow(fmt::format("SELECT COUNT(*) FROM `{}`", name)));
            ada[r.str(0)] = n ? n->i64(0) : 0;
        }
        if (ada != isi.tabel) {
            for (const auto& [t, n] : isi.tabel) {
                auto it = ada.find(t);
                if (it == ada.end()) return fail(fmt::format("tabel {} tidak terbentuk", t));
                if (it->second != n) return fail(fmt::format("tabel {} berisi {} baris, backup {} baris", t, it->second, n));
            }
            return fail("ada tabel yang tidak ada di backup");
        }
        return {};
    };
    auto r = jalan();
    pool->close();
    return r;
}

// Empties the database and loads the backup into it with the mysql tool, then checks that every
// table holds what the backup holds.
Result<void> muat(Store& store, const Config& cfg, const std::string& tool, const std::string& file, const IsiBackup& isi) {
    const auto in = platform::openForReading(file);
    if (!in) return fail(fmt::format("file backup tidak bisa dibuka: open {}: {}", file, in.error().msg));
    KTRY(kosongkan(store));
    platform::ChildCommand cmd;
    cmd.program = tool;
    cmd.args = argumenKoneksiMySQL(cfg.DB, true);
    cmd.args.push_back("--binary-mode");
    cmd.extraEnv = {{"MYSQL_PWD", cfg.DB.Password}};
    cmd.stdinFd = in->get();
    auto run = platform::runProcess(cmd);
    if (!run) return fail(run.error());
    if (!run->ok()) return fail(toolFailure(*run));
    return periksaHasil(store, isi);
}

}  // namespace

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
    // The whole file is read before anything is touched: a file cut short or changed is refused here.
    KTRY_SET(const IsiBackup isi, bacaIsiBackup(target));

    auto safety = backupWith(source, cfg, true);
    if (!safety) return fail(wrap("backup otomatis gagal, restore dibatalkan", safety.error()));
    KTRY_SET(const IsiBackup isiSafety, bacaIsiBackup(*safety));
    KTRY_SET(auto store, source());
    // The numbers the current data has used are kept outside the database before it is replaced,
    // so sales after the restore never take a number an earlier receipt carries.
    KTRY_SET(const int64_t nomor, nomorUrutPenjualanTerakhir(*store));
    KTRY_WRAP(store->catatNomorPenjualan(nomor, true), "nomor penjualan terakhir tidak bisa disimpan, restore dibatalkan");

    KTRY_SET(std::string tool, cariMySQLTool(kMysqlTool));
    auto loaded = muat(*store, cfg, tool, target, isi);
    if (loaded) return {};
    // Anything that went wrong once the database was touched: the data as it was comes back from
    // the safety backup, checked the same way.
    const std::string safetyName = platform::pathText(platform::fsPath(*safety).filename());
    auto back = muat(*store, cfg, tool, *safety, isiSafety);
    if (!back)
        return fail(fmt::format("restore gagal (data lama sudah tersimpan di {}): {}; memulihkan data lama juga gagal: {}",
                                safetyName, loaded.error().msg, back.error().msg));
    return fail(fmt::format("restore gagal (data lama sudah tersimpan di {}): {}; data lama sudah dikembalikan",
                            safetyName, loaded.error().msg));
}

}  // namespace kel
