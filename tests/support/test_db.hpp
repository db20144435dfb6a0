#pragma once
// Test support: a real private MariaDB for the whole run, one fresh database per test copied from a
// template that is migrated and seeded once, a fixture over such a database, and environment,
// folder, clock and output helpers that restore what they change.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "db/config.hpp"
#include "db/db.hpp"
#include "schema/store.hpp"

namespace kel::test {

// This test program's process id (database names carry it, so parallel programs never meet).
int processId();

// Port of the private server: KEL_TEST_DB_PORT when the harness names one, else the server CTest
// started for the run (tests/CMakeLists.txt), else (on Linux) a server this test program starts
// itself (and stops at exit).
int dbPort();
// A configuration naming a new, not yet existing database on the private server (root, no password).
Config freshConfig(const std::string& prefix);
// A configuration naming a new database that already holds the schema and the first-run data: a
// copy of the template database (migrated and seeded once per server by the program's own
// OpenStore), so a test does not build the 26 tables again.
Config copiedConfig(const std::string& prefix);
// OpenStore on a new copy of the template; fails the test on error.
StorePtr openFreshStore(const std::string& prefix);
// Server-level pool as root (no database selected).
db::PoolPtr serverPool();
// Drops a database by name (best effort).
void dropDatabase(const std::string& name);

// A test on a fresh copy of the shop database, with small readers of it. A read that fails fails
// the test and answers an impossible value.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Pool& sql() { return store->DB(); }
    void exec(const std::string& stmt, const db::Args& args = {});
    void execText(const std::string& stmt);
    int64_t count(const std::string& stmt, const db::Args& args = {});
    double num(const std::string& stmt, const db::Args& args = {});
    std::string text(const std::string& stmt, const db::Args& args = {});
    double stok(const std::string& kode) { return num("SELECT stok FROM produk WHERE kode = ?", {kode}); }

    StorePtr store;
};

// Sets environment variables for its lifetime and restores the previous values afterwards.
class EnvGuard {
public:
    EnvGuard() = default;
    ~EnvGuard();
    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Sets (or clears) the program clock for its lifetime.
class ClockGuard {
public:
    explicit ClockGuard(int y, int mo, int d, int h = 10, int mi = 0, int s = 0);
    ~ClockGuard();
    void set(int y, int mo, int d, int h = 10, int mi = 0, int s = 0);
};

// Captures standard output written by the program while alive.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string finish();

private:
    int saved_ = -1;
    std::string file_;
    bool done_ = false;
};

}  // namespace kel::test
