#include "support/test_db.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/clock.hpp"
#include "platform/platform.hpp"
#include "schema/store.hpp"

namespace fs = std::filesystem;

namespace kel::test {

namespace {

std::mutex serverMu;
int serverPort = 0;

#ifdef _WIN32

// A Windows test program under Wine cannot start the Linux server itself: it uses the one named in
// KEL_TEST_DB_PORT, or the one CTest started for the run (its port file, read through Wine's view of
// the Linux file system).
int findServerPort() {
    std::ifstream in(std::string(KEL_TEST_DB_DIR) + "/port");
    int port = 0;
    if (!(in >> port) || port <= 0) {
        std::fprintf(stderr, "no test MariaDB: set KEL_TEST_DB_PORT or run the tests through CTest\n");
        std::abort();
    }
    return port;
}

#else

std::string ownServerDir;  // set when this program started the server itself

std::string runCapture(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
}

void stopOwnServer() {
    if (ownServerDir.empty()) return;
    runCapture(fmt::format("'{}/scripts/mariadb.sh' stop '{}' >/dev/null 2>&1", KEL_SOURCE_DIR, ownServerDir));
    std::error_code ec;
    fs::remove_all(ownServerDir, ec);
}

int findServerPort() {
    // The server CTest starts for a run that names none (see tests/CMakeLists.txt).
    int port = std::atoi(
        runCapture(fmt::format("'{}/scripts/mariadb.sh' port '{}' 2>/dev/null", KEL_SOURCE_DIR, KEL_TEST_DB_DIR)).c_str());
    if (port > 0) return port;
    // In memory where there is a memory file system: on a disk every table created waits for it.
    char tmpl[] = "/dev/shm/kel-testdb-XXXXXX";
    char fallback[] = "/tmp/kel-testdb-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    ownServerDir = made ? made : ::mkdtemp(fallback);
    std::string out = runCapture(fmt::format("'{}/scripts/mariadb.sh' start '{}' 2>&1", KEL_SOURCE_DIR, ownServerDir));
    port = std::atoi(out.c_str());
    if (port <= 0) {
        std::fprintf(stderr, "private MariaDB did not start: %s\n", out.c_str());
        std::abort();
    }
    std::atexit(stopOwnServer);
    return port;
}

#endif

}  // namespace

int processId() {
#ifdef _WIN32
    return ::_getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

int dbPort() {
    std::lock_guard lk(serverMu);
    if (serverPort) return serverPort;
    if (const auto p = platform::getenvCI("KEL_TEST_DB_PORT"); p && !p->empty()) {
        serverPort = std::atoi(p->c_str());
        return serverPort;
    }
    serverPort = findServerPort();
    return serverPort;
}

Config freshConfig(const std::string& prefix) {
    static std::atomic<int> counter{0};
    Config c;
    c.DB.Host = "127.0.0.1";
    c.DB.Port = dbPort();
    c.DB.User = "root";
    c.DB.Password = "";
    c.DB.Database = fmt::format("t_{}_{}_{}", prefix, processId(), counter++);
    return c;
}

namespace {

// The template's name carries a fingerprint of the table definitions, so that a server kept
// between runs gets a new template when the schema changes (later upgrades reach every copy anyway:
// opening a copy runs the program's migration, which finds them missing and applies them).
std::string templateName() {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (const auto& stmt : schemaStatements())
        for (unsigned char c : stmt) h = (h ^ c) * 1099511628211ULL;
    return fmt::format("kel_template_{:016x}", h);
}

constexpr const char* kReadyTable = "template_siap";

// The template database of this server, built once by whichever test program comes first: under a
// server-wide lock, by OpenStore on an empty database, then marked complete.
const std::string& templateDatabase() {
    static std::mutex mu;
    static std::string ready;
    std::lock_guard lk(mu);
    if (!ready.empty()) return ready;
    const std::string name = templateName();
    auto server = serverPool();
    auto lease = server->acquire();  // the lock belongs to this one connection
    if (!lease) {
        std::fprintf(stderr, "template database: %s\n", lease.error().msg.c_str());
        std::abort();
    }
    db::Conn& c = **lease;
    auto fatal = [&](const std::string& what, const Error& e) {
        std::fprintf(stderr, "template database %s: %s: %s\n", name.c_str(), what.c_str(), e.msg.c_str());
        std::abort();
    };
    if (auto r = c.queryRow("SELECT GET_LOCK('kel_template', 600)"); !r) fatal("lock", r.error());
    auto done = c.queryRow("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?",
                           {name, kReadyTable});
    if (!done) fatal("check", done.error());
    if (!*done || (**done).i64(0) == 0) {
        if (auto r = c.execText(fmt::format("DROP DATABASE IF EXISTS `{}`", name)); !r) fatal("drop", r.error());
        Config cfg = freshConfig("tmpl");
        cfg.DB.Database = name;
        EnvGuard env;
        env.set("KASIR_ADMIN_PIN", std::nullopt);  // the first-run administrator without a PIN
        auto opened = OpenStore(cfg);
        if (!opened) fatal("OpenStore", opened.error());
        opened->reset();
        if (auto r = c.execText(fmt::format("CREATE TABLE `{}`.`{}` (siap INT)", name, kReadyTable)); !r)
            fatal("mark", r.error());
    }
    (void)c.queryRow("SELECT RELEASE_LOCK('kel_template')");
    ready = name;
    return ready;
}

struct TemplateTable {
    std::string name;
    std::string create;  // SHOW CREATE TABLE
    bool hasRows = false;
};

struct Template {
    std::string name;
    std::string collation;
    std::vector<TemplateTable> tables;
};

// The template as a copy creates it again (read once per program).
const Template& templateOfServer() {
    static std::mutex mu;
    static Template tmpl;
    std::lock_guard lk(mu);
    if (!tmpl.tables.empty()) return tmpl;
    const std::string& from = templateDatabase();
    auto server = serverPool();
    auto coll = server->queryRow("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?",
                                 {from});
    EXPECT_TRUE(coll && *coll);
    if (!coll || !*coll) return tmpl;
    tmpl.name = from;
    tmpl.collation = (**coll).str(0);
    auto& tables = tmpl.tables;
    auto names = server->query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND "
                               "TABLE_NAME <> ? ORDER BY TABLE_NAME",
                               {from, kReadyTable});
    EXPECT_TRUE(names) << names.error().msg;
    if (!names) return tmpl;
    for (const auto& n : *names) {
        TemplateTable t{n.str(0)};
        auto create = server->queryRow(fmt::format("SHOW CREATE TABLE `{}`.`{}`", from, t.name));
        auto rows = server->queryRow(fmt::format("SELECT COUNT(*) FROM `{}`.`{}`", from, t.name));
        EXPECT_TRUE(create && *create && rows && *rows) << t.name;
        if (!create || !*create || !rows || !*rows) return tmpl;
        t.create = (**create).str(1);
        t.hasRows = (**rows).i64(0) > 0;
        tables.push_back(std::move(t));
    }
    return tmpl;
}

}  // namespace

Config copiedConfig(const std::string& prefix) {
    Config c = freshConfig(prefix);
    const Template& from = templateOfServer();
    auto server = serverPool();
    auto lease = server->acquire();  // USE and the key checks hold for this connection only
    EXPECT_TRUE(lease) << lease.error().msg;
    if (!lease) return c;
    db::Conn& conn = **lease;
    std::vector<std::string> stmts = {
        fmt::format("CREATE DATABASE `{}` CHARACTER SET utf8mb4 COLLATE {}", c.DB.Database, from.collation),
        fmt::format("USE `{}`", c.DB.Database), "SET FOREIGN_KEY_CHECKS = 0"};
    for (const auto& t : from.tables) {
        stmts.push_back(t.create);
        if (t.hasRows) stmts.push_back(fmt::format("INSERT INTO `{}` SELECT * FROM `{}`.`{}`", t.name, from.name, t.name));
    }
    for (const auto& stmt : stmts) {
        auto r = conn.execText(stmt);
        EXPECT_TRUE(r) << stmt << ": " << r.error().msg;
        if (!r) break;
    }
    return c;
}

StorePtr openFreshStore(const std::string& prefix) {
    Config c = copiedConfig(prefix);
    auto s = OpenStore(c);
    if (!s) {
        ADD_FAILURE() << "OpenStore: " << s.error().msg;
        return nullptr;
    }
    return *s;
}

db::PoolPtr serverPool() {
    db::ConnParams p;
    p.host = "127.0.0.1";
    p.port = dbPort();
    p.user = "root";
    return db::Pool::create(p, db::PoolLimits{4, 2, std::chrono::minutes(5)});
}

void dropDatabase(const std::string& name) {
    (void)serverPool()->execText("DROP DATABASE IF EXISTS `" + name + "`");
}

void StoreTest::SetUp() {
    store = openFreshStore("store");
    ASSERT_TRUE(store);
}

void StoreTest::TearDown() {
    if (!store) return;
    const std::string name = store->cfg().Database;
    (void)store->Close();
    store.reset();
    dropDatabase(name);
}

void StoreTest::exec(const std::string& stmt, const db::Args& args) {
    auto r = sql().exec(stmt, args);
    ASSERT_TRUE(r) << stmt << ": " << r.error().msg;
}

void StoreTest::execText(const std::string& stmt) {
    auto r = sql().execText(stmt);
    ASSERT_TRUE(r) << stmt << ": " << r.error().msg;
}

namespace {
// The first cell of the first row, or nothing (with the test failed).
std::optional<db::Row> firstRow(db::Pool& pool, const std::string& stmt, const db::Args& args) {
    auto r = pool.queryRow(stmt, args);
    EXPECT_TRUE(r && *r) << stmt << (r ? ": no row" : ": " + r.error().msg);
    if (!r || !*r) return std::nullopt;
    return std::move(*r);
}
}  // namespace

int64_t StoreTest::count(const std::string& stmt, const db::Args& args) {
    auto row = firstRow(sql(), stmt, args);
    return row ? row->i64(0) : -1;
}

double StoreTest::num(const std::string& stmt, const db::Args& args) {
    auto row = firstRow(sql(), stmt, args);
    return row ? row->f64(0) : -1e300;
}

std::string StoreTest::text(const std::string& stmt, const db::Args& args) {
    auto row = firstRow(sql(), stmt, args);
    return row ? row->str(0) : "<none>";
}

EnvGuard::~EnvGuard() {
    for (const auto& [k, v] : saved_) (void)platform::setenv(k, v);
}

void EnvGuard::set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) saved_[name] = platform::getenvCI(name);
    (void)platform::setenv(name, value);
}

namespace {
// A new folder of our own in the system's temporary folder.
fs::path newTempDir(const char* prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (;;) {
        fs::path p = base / (prefix + platform::randomHex(6));
        if (fs::create_directory(p, ec)) return p;
        if (ec) {
            std::fprintf(stderr, "cannot make a folder in %s: %s\n", platform::pathText(base).c_str(), ec.message().c_str());
            std::abort();
        }
    }
}
}  // namespace

TempDir::TempDir() : path_(newTempDir("kel-test-")) {}

TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

ClockGuard::ClockGuard(int y, int mo, int d, int h, int mi, int s) { set(y, mo, d, h, mi, s); }
ClockGuard::~ClockGuard() { clock::setForTest({}); }
void ClockGuard::set(int y, int mo, int d, int h, int mi, int s) {
    TimePoint tp = fromLocal(y, mo, d, h, mi, s);
    clock::setForTest([tp] { return tp; });
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    file_ = platform::pathText(fs::temp_directory_path() / ("kel-stdout-" + platform::randomHex(6)));
    auto fd = platform::createPrivateFile(file_);
    saved_ = ::dup(1);
    if (fd) ::dup2(fd->get(), 1);
}

std::string StdoutCapture::finish() {
    if (done_) return {};
    done_ = true;
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    std::ifstream in(platform::fsPath(file_));
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    platform::removeFile(file_);
    return ss.str();
}

StdoutCapture::~StdoutCapture() { finish(); }

}  // namespace kel::test
