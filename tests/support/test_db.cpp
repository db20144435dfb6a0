#include "support/test_db.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/clock.hpp"
#include "platform/platform.hpp"

namespace fs = std::filesystem;

namespace kel::test {

namespace {

std::mutex serverMu;
int serverPort = 0;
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

}  // namespace

int dbPort() {
    std::lock_guard lk(serverMu);
    if (serverPort) return serverPort;
    if (const char* p = std::getenv("KEL_TEST_DB_PORT"); p && *p) {
        serverPort = std::atoi(p);
        return serverPort;
    }
    char tmpl[] = "/tmp/kel-testdb-XXXXXX";
    ownServerDir = ::mkdtemp(tmpl);
    std::string out = runCapture(fmt::format("'{}/scripts/mariadb.sh' start '{}' 2>&1", KEL_SOURCE_DIR, ownServerDir));
    serverPort = std::atoi(out.c_str());
    if (serverPort <= 0) {
        std::fprintf(stderr, "private MariaDB did not start: %s\n", out.c_str());
        std::abort();
    }
    std::atexit(stopOwnServer);
    return serverPort;
}

Config freshConfig(const std::string& prefix) {
    static std::atomic<int> counter{0};
    Config c;
    c.DB.Host = "127.0.0.1";
    c.DB.Port = dbPort();
    c.DB.User = "root";
    c.DB.Password = "";
    c.DB.Database = fmt::format("t_{}_{}_{}", prefix, ::getpid(), counter++);
    return c;
}

StorePtr openFreshStore(const std::string& prefix) {
    Config c = freshConfig(prefix);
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
    auto pool = serverPool();
    (void)pool->execText("DROP DATABASE IF EXISTS `" + name + "`");
    pool->close();
}

EnvGuard::~EnvGuard() {
    for (const auto& [k, v] : saved_) (void)platform::setenv(k, v);
}

void EnvGuard::set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
        const char* cur = std::getenv(name.c_str());
        saved_[name] = cur ? std::optional<std::string>(cur) : std::nullopt;
    }
    (void)platform::setenv(name, value);
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/kel-test-XXXXXX";
    path_ = ::mkdtemp(tmpl);
}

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
    char tmpl[] = "/tmp/kel-stdout-XXXXXX";
    int fd = ::mkstemp(tmpl);
    file_ = tmpl;
    saved_ = ::dup(1);
    ::dup2(fd, 1);
    ::close(fd);
}

std::string StdoutCapture::finish() {
    if (done_) return {};
    done_ = true;
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    std::ifstream in(file_);
    std::stringstream ss;
    ss << in.rdbuf();
    ::unlink(file_.c_str());
    return ss.str();
}

StdoutCapture::~StdoutCapture() { finish(); }

}  // namespace kel::test
