#pragma once
// Test support: a real private MariaDB for the whole test program, one fresh database per suite,
// environment and folder helpers that restore what they change.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/config.hpp"
#include "store/db.hpp"
#include "store/store.hpp"

namespace kel::test {

// Port of the private server: KEL_TEST_DB_PORT when the harness started one, else a server this
// test program starts itself (and stops at exit).
int dbPort();
// A configuration naming a new, not yet existing database on the private server (root, no password).
Config freshConfig(const std::string& prefix);
// OpenStore on a new database; fails the test on error.
StorePtr openFreshStore(const std::string& prefix);
// Server-level pool as root (no database selected).
db::PoolPtr serverPool();
// Drops a database by name (best effort).
void dropDatabase(const std::string& name);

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
