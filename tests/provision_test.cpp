/*
 * Checks provisioning of the bundled MariaDB server and its command-line front end. A single
 * server is started by script in a temporary MYSQL_ROOT for the suite, and its port and version
 * are read once and shared by every test through static members. Refusals must leave the server's
 * accounts, root's open login and any existing files untouched; a successful run writes root's
 * password to a recovery file and the application account to config.json, locks root and refuses
 * every rerun. Because one server is shared, the refusal test, which expects no application user
 * and an open root, relies on gtest running tests in declaration order, ahead of
 * ProvisionsOnceAndLocksRoot.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "common/text.hpp"
#include "db/config.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "schema/store.hpp"
#include "server/provision.hpp"
#include "shell/provision_cmd.hpp"
#include "support/test_db.hpp"

namespace fs = std::filesystem;

namespace kel {
namespace {

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string rather
// than an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only the permission bits are returned, and 0 when the status cannot be read, so a missing file
// never compares equal to 0600.
unsigned modeOf(const fs::path& p) {
    std::error_code ec;
    const auto st = fs::status(p, ec);
    return ec ? 0 : static_cast<unsigned>(st.permissions() & fs::perms::all);
}

// Captures standard error written while alive.
#ifdef _WIN32
constexpr int kBinary = O_BINARY;  // the bytes as written, no line ends turned into CR LF
#else
// POSIX has no text mode, so no extra open flag is needed.
constexpr int kBinary = 0;
#endif

// Redirects file descriptor 2 to a temporary file and restores it in finish, which returns what
// was written; stdio's buffer is flushed before each swap so earlier output stays out of the file
// and captured output is in it before reading.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int fd = ::open(file_.path().string().c_str(), O_CREAT | O_WRONLY | O_TRUNC | kBinary, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // The destructor body runs before file_ is destroyed, so descriptor 2 is restored before the
    // temporary file is removed.
    ~StderrCapture() { finish(); }
    // Safe to call again: after the first restore saved_ is -1, and later calls only re-read the
    // file.
    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        return readFile(file_.path());
    }

private:
    struct File {
        // The process id and random suffix keep concurrent test runs from writing to the same
        // capture file.
        fs::path p = fs::temp_directory_path() / fmt::format("kel-stderr-{}-{}", test::processId(), platform::randomHex(4));
        ~File() { fs::remove(p); }
        const fs::path& path() const { return p; }
    } file_;
    int saved_ = -1;
};

// Uses a one-connection pool and reports whether a ping succeeds, so a refused login shows as
// false rather than as an error.
bool canLogin(int port, const std::string& user, const std::string& password, const std::string& database = "") {
    db::ConnParams p;
    p.port = port;
    p.user = user;
    p.password = password;
    p.database = database;
    auto pool = db::Pool::create(p, db::PoolLimits{1, 1, std::chrono::minutes(1)});
    bool ok = pool->ping().has_value();
    pool->close();
    return ok;
}

// A local server as the run command prepares it before provisioning: its own data folder
// (MYSQL_ROOT/data), root@localhost without password, started through the project's script.
// The suite starts that server itself through a script; a Windows program under Wine cannot start
// Linux programs, and Debian has no MariaDB server for Windows, so under Wine it is skipped.
class ProvisionTest : public ::testing::Test {
protected:
#ifdef _WIN32
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override { GTEST_SKIP() << "needs a MariaDB server started through scripts/mariadb-bundled.sh"; }
#else
    // Starts the suite's own server under a fresh temporary folder; the script leaves the chosen
    // port in MYSQL_ROOT/port, and the version read here is later set as KASIR_MYSQL_VERSI so the
    // version check passes. An ASSERT failure here only returns from this function.
    static void SetUpTestSuite() {
        root_ = new test::TempDir();
        auto r = platform::runProcess(
            {std::string(KEL_SOURCE_DIR) + "/scripts/mariadb-bundled.sh", {"start", mysqlRoot()}, {}, -1});
        ASSERT_TRUE(r) << r.error().msg;
        ASSERT_TRUE(r->ok()) << r->stderrText;
        port_ = std::stoi(readFile(fs::path(mysqlRoot()) / "port"));
        db::ConnParams p;
        p.port = port_;
        p.user = "root";
        auto pool = db::Pool::create(p);
        auto v = pool->queryRow("SELECT VERSION()");
        ASSERT_TRUE(v && *v) << (v ? "no row" : v.error().msg);
        version_ = (*v)->str(0);
        pool->close();
    }
    static void TearDownTestSuite() {
        (void)platform::runProcess({std::string(KEL_SOURCE_DIR) + "/scripts/mariadb.sh", {"stop", mysqlRoot()}, {}, -1});
        // root_ is owned by the suite and removed only after the server has been asked to stop.
        delete root_;
    }
#endif
    // Valid only after SetUpTestSuite has created root_.
    static std::string mysqlRoot() { return root_->str(); }

    static inline test::TempDir* root_ = nullptr;
    static inline int port_ = 0;
    static inline std::string version_;
};

// Counts of what provisioning creates on the bundled server, read as root while root is open.
struct ServerState {
    // -1 means the count could not be read, so a failed query never matches a real state; the
    // defaulted == lets whole states be compared.
    int64_t appUsers = -1, shopDatabases = -1;
    bool operator==(const ServerState&) const = default;
};
// The default empty password works only while root is still open, that is, before any provisioning
// succeeds.
ServerState stateOf(int port, const std::string& rootPassword = "") {
    db::ConnParams p;
    p.port = port;
    p.user = "root";
    p.password = rootPassword;
    auto pool = db::Pool::create(p);
    ServerState s;
    if (auto r = pool->queryRow("SELECT COUNT(*) FROM mysql.user WHERE user = 'kelantra_app'"); r && *r)
        s.appUsers = (*r)->i64(0);
    if (auto r = pool->queryRow("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = 'kelantra_db'");
        r && *r)
        s.shopDatabases = (*r)->i64(0);
    pool->close();
    return s;
}

TEST_F(ProvisionTest, ShopServerWritesEveryCommitToDisk) {
    // A confirmed sale must survive a power cut: the log goes to disk at every commit and pages
    // are written through the doublewrite buffer.
    db::ConnParams p;
    p.port = port_;
    p.user = "root";
    // Root is locked once a provisioning test has run; its password is then in the recovery file.
    if (fs::exists(fs::path(mysqlRoot()) / "root-password.txt"))
        p.password = trim(readFile(fs::path(mysqlRoot()) / "root-password.txt"));
    auto pool = db::Pool::create(p);
    auto row = pool->queryRow("SELECT @@innodb_flush_log_at_trx_commit, @@innodb_doublewrite");
    pool->close();
    ASSERT_TRUE(row && *row) << (row ? "no row" : row.error().msg);
    // 1 means the log is flushed to disk at each commit, and the doublewrite buffer is on.
    EXPECT_EQ((*row)->i64(0), 1);
    EXPECT_EQ((*row)->i64(1), 1);
}

TEST_F(ProvisionTest, RefusalsLeaveEverythingAlone) {
    test::TempDir settings, otherRoot;
    test::EnvGuard env;
    env.set("KASIR_MYSQL_VERSI", version_);
    const std::string root = mysqlRoot();

    // Another installation's server (the shared test server): its data folder is elsewhere.
    auto other = test::serverPool()->queryRow("SELECT @@datadir");
    ASSERT_TRUE(other && *other);
    const std::string otherDatadir = (*other)->str(0);

    test::TempDir withConfig, withRecovery;
    std::ofstream(withConfig.path() / "config.json") << "{}";
    std::ofstream(withRecovery.path() / "root-password.txt") << "lama\n";

    // Upper-cased with a trailing separator to check that the data folder comparison ignores both.
    std::string upperRoot = root + "/";
    std::transform(upperRoot.begin(), upperRoot.end(), upperRoot.begin(), ::toupper);

    struct Case {
        const char* what;
        int port;
        std::string mysqlRoot, settingsDir;
        std::optional<std::string> versi;  // KASIR_MYSQL_VERSI for this case
        std::string want;
    } cases[] = {
        {"port 0", 0, root, settings.str(), version_, "port MySQL tidak valid: 0"},
        {"port 70000", 70000, root, settings.str(), version_, "port MySQL tidak valid: 70000"},
        {"existing config", port_, root, withConfig.str(), version_,
         "config.json sudah ada: provisioning baru ditolak agar koneksi lama tidak tertimpa"},
        {"existing recovery file", port_, withRecovery.str(), settings.str(), version_,
         "root-password.txt sudah ada: provisioning ulang ditolak agar password tidak berubah"},
        {"another server", test::dbPort(), root, settings.str(), version_,
         fmt::format("server di port {} bukan MySQL bawaan: datadir \"{}\" (harus \"{}/data\")", test::dbPort(),
                     otherDatadir, root)},
        {"this server, another folder", port_, otherRoot.str(), settings.str(), version_,
         fmt::format("server di port {} bukan MySQL bawaan: datadir \"{}/data/\" (harus \"{}/data\")", port_, root,
                     otherRoot.str())},
        {"the installer's version", port_, root, settings.str(), std::nullopt,
         fmt::format("server yang terhubung tidak cocok: versi=\"{}\", user=\"root@localhost\"", version_)},
        {"another version", port_, root, settings.str(), "8.0.36",
         fmt::format("server yang terhubung tidak cocok: versi=\"{}\", user=\"root@localhost\"", version_)},
        // Letter case and a trailing separator do not matter for the data folder: this one gets
        // past that check and stops at the version.
        {"folder in other case", port_, upperRoot, settings.str(), "8.4.7",
         fmt::format("server yang terhubung tidak cocok: versi=\"{}\", user=\"root@localhost\"", version_)},
    };
    const ServerState before = stateOf(port_);
    // No application user or shop database may exist yet, so this test must run before
    // provisioning succeeds.
    ASSERT_EQ(before, (ServerState{0, 0}));
    const ServerState otherBefore = stateOf(test::dbPort());
    for (const auto& c : cases) {
        // Each case sets its own KASIR_MYSQL_VERSI, and std::nullopt is passed for the case that
        // runs without a version override.
        env.set("KASIR_MYSQL_VERSI", c.versi);
        auto r = provisionLocalDB(c.port, c.mysqlRoot, c.settingsDir);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().msg, c.want) << c.what;
    }
    // Every refusal leaves both servers' counts, root's open login and all files exactly as they
    // were.
    EXPECT_EQ(stateOf(port_), before);
    EXPECT_TRUE(canLogin(port_, "root", "")) << "root is still open";
    EXPECT_EQ(stateOf(test::dbPort()), otherBefore);
    EXPECT_FALSE(fs::exists(settings.path() / "config.json"));
    EXPECT_FALSE(fs::exists(fs::path(root) / "root-password.txt"));
    EXPECT_EQ(readFile(withRecovery.path() / "root-password.txt"), "lama\n");
    EXPECT_EQ(readFile(withConfig.path() / "config.json"), "{}");
}

TEST_F(ProvisionTest, ProvisionsOnceAndLocksRoot) {
    test::TempDir base;
    // The settings folder does not exist beforehand, so the command must create it.
    const fs::path settings = base.path() / "Kelantra" / "settings";  // created by the command
    test::EnvGuard env;
    env.set("KASIR_MYSQL_VERSI", version_);
    // Checked after the run to show that provisioning does not leave KASIR_DATA_DIR changed in the
    // environment.
    env.set("KASIR_DATA_DIR", "/tmp/nilai-lama");

    std::string out, err;
    int code = 0;
    {
        test::StdoutCapture cout;
        StderrCapture cerr;
        code = provisionCommand({"--provision-local-db", std::to_string(port_), mysqlRoot(), settings.string()});
        err = cerr.finish();
        out = cout.finish();
    }
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(platform::getenvCI("KASIR_DATA_DIR"), "/tmp/nilai-lama");

    // The recovery file: 64 hexadecimal characters and a line feed, owner-only.
    const fs::path recovery = fs::path(mysqlRoot()) / "root-password.txt";
    const std::string recoveryText = readFile(recovery);
    // 65 bytes: 64 lowercase hexadecimal characters plus the line feed.
    ASSERT_EQ(recoveryText.size(), 65u);
    EXPECT_EQ(recoveryText.back(), '\n');
    const std::string rootPassword = recoveryText.substr(0, 64);
    EXPECT_EQ(rootPassword.find_first_not_of("0123456789abcdef"), std::string::npos) << rootPassword;
    EXPECT_EQ(modeOf(recovery), 0600u);

    // config.json names the application account on this port, owner-only.
    const fs::path cfgFile = settings / "config.json";
    EXPECT_EQ(modeOf(cfgFile), 0600u);
    json j = json::parse(readFile(cfgFile));
    EXPECT_EQ(j["db"]["host"], "127.0.0.1");
    EXPECT_EQ(j["db"]["port"], port_);
    EXPECT_EQ(j["db"]["user"], "kelantra_app");
    EXPECT_EQ(j["db"]["database"], "kelantra_db");
    EXPECT_EQ(j["db"]["charset"], "utf8mb4");
    EXPECT_EQ(j["shopName"], "KELANTRA");
    EXPECT_EQ(j["printer"], "EPSON TM-T82");
    const std::string appPassword = j["db"]["password"];
    EXPECT_EQ(appPassword.size(), 64u);
    EXPECT_NE(appPassword, rootPassword);

    // Passwords never reach the output.
    for (const auto& pw : {appPassword, rootPassword}) {
        EXPECT_EQ(out.find(pw), std::string::npos);
        EXPECT_EQ(err.find(pw), std::string::npos);
    }

    // Root is locked with the saved password; the account works on its database only.
    EXPECT_FALSE(canLogin(port_, "root", ""));
    EXPECT_TRUE(canLogin(port_, "root", rootPassword));
    EXPECT_TRUE(canLogin(port_, "kelantra_app", appPassword, "kelantra_db"));
    {
        db::ConnParams p;
        p.port = port_;
        p.user = "kelantra_app";
        p.password = appPassword;
        auto pool = db::Pool::create(p);
        auto coll = pool->queryRow(
            "SELECT default_character_set_name, default_collation_name FROM information_schema.schemata "
            "WHERE schema_name = 'kelantra_db'");
        ASSERT_TRUE(coll && *coll);
        EXPECT_EQ((*coll)->str(0), "utf8mb4");
        // The expected collation depends on the server version, so it comes from the same dialect
        // helper.
        EXPECT_EQ((*coll)->str(1), dialect::collation(version_, "utf8mb4"));
        // Creating another database must fail, because the account is limited to its own database.
        EXPECT_FALSE(pool->execText("CREATE DATABASE kelantra_lain")) << "privileges on the shop database only";
        pool->close();
    }
    // The program opens its store through that configuration.
    {
        test::EnvGuard env2;
        env2.set("KASIR_DATA_DIR", settings.string());
        // The connection variables are cleared so that only config.json supplies the connection.
        for (const char* v : {"KASIR_DB_HOST", "KASIR_DB_PORT", "KASIR_DB_USER", "KASIR_DB_PASSWORD", "KASIR_DB_NAME"})
            env2.set(v, std::nullopt);
        auto [cfg, loadErr] = LoadConfig();
        ASSERT_FALSE(loadErr) << loadErr->msg;
        auto s = OpenStore(cfg);
        ASSERT_TRUE(s) << s.error().msg;
        (*s)->Close();
    }

    // Never a second time.
    test::TempDir otherSettings;
    struct Again {
        std::string settingsDir, want;
    } again[] = {
        {settings.string(), "config.json sudah ada: provisioning baru ditolak agar koneksi lama tidak tertimpa"},
        {otherSettings.str(), "root-password.txt sudah ada: provisioning ulang ditolak agar password tidak berubah"},
    };
    for (const auto& a : again) {
        auto r = provisionLocalDB(port_, mysqlRoot(), a.settingsDir);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, a.want);
    }
    // Without the recovery file, root's password still keeps a new run out.
    fs::rename(recovery, base.path() / "aman.txt");
    auto r = provisionLocalDB(port_, mysqlRoot(), otherSettings.str());
    fs::rename(base.path() / "aman.txt", recovery);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().msg.starts_with("MySQL bawaan tidak bisa dihubungi: akses ke server database ditolak")) << r.error().msg;
    // 1045 is the server's access-denied error: root's empty password no longer works.
    EXPECT_EQ(r.error().code, 1045u);
    EXPECT_FALSE(fs::exists(otherSettings.path() / "config.json"));
    EXPECT_EQ(readFile(recovery), recoveryText);
    EXPECT_TRUE(canLogin(port_, "root", rootPassword));
}

// Wrong argument counts exit with 2 and the usage line; a bad port exits with 1 and the reason
// after the failure prefix; 65536 is one past the largest port.
TEST(ProvisionCommand, UsageAndExitCodes) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string stderrText;
    } cases[] = {
        {{"--provision-local-db"}, 2, "pakai: --provision-local-db PORT MYSQL_ROOT SETTINGS_DIR\n"},
        {{"--provision-local-db", "3306", dir.str()}, 2, "pakai: --provision-local-db PORT MYSQL_ROOT SETTINGS_DIR\n"},
        {{"--provision-local-db", "3306", dir.str(), dir.str(), "lebih"}, 2,
         "pakai: --provision-local-db PORT MYSQL_ROOT SETTINGS_DIR\n"},
        {{"--provision-local-db", "0", dir.str(), dir.str()}, 1,
         "provision database gagal: port MySQL tidak valid: 0\n"},
        {{"--provision-local-db", "65536", dir.str(), dir.str()}, 1,
         "provision database gagal: port MySQL tidak valid: 65536\n"},
    };
    for (const auto& c : cases) {
        StderrCapture cap;
        int code = provisionCommand(c.args);
        EXPECT_EQ(code, c.code) << c.args.size();
        EXPECT_EQ(cap.finish(), c.stderrText);
    }
    // No refused call may leave anything in the folder.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace kel
