/*
 * Shared helpers that both platform files call, plus the thread that watches a running
 * LocalServer. Files beside the data (port, error.log) are read and written through readFirstLine,
 * writeText and logTail. On the first start provisionOrFollow trims root down to root@localhost
 * and provisions; on later starts it only updates config.json when the port has moved. jaga starts
 * watch() on its own thread, and lepasJaga sets stopping_ and stopWatching_, wakes it and joins
 * it. The destructor therefore calls lepasJaga before it stops the server.
 */
#include "server/own_server.hpp"

#include <fstream>

#include <fmt/format.h>

#include "common/text.hpp"
#include "db/db.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "server/local_server.hpp"
#include "server/provision.hpp"

namespace fs = std::filesystem;

namespace kel::own {

namespace {

// The server's install step also creates root at 127.0.0.1, ::1 and the host name; only
// root@localhost stays, so that locking that account during provisioning really locks root.
// Returns the server's version.
Result<std::string> keepOnlyLocalRoot(int port) {
    db::ConnParams p;
    p.port = port;
    p.user = "root";
    // Only the port and the user are set, so this one-connection pool reaches the fresh server as
    // root the way the installer left it.
    const auto root = db::Pool::create(p, db::PoolLimits{1, 1, std::chrono::minutes(5)});
    KTRY_SET(auto v, root->queryRow("SELECT VERSION()"));
    if (!v) return fail("SELECT VERSION(): tidak ada baris");
    const std::string version = v->str(0);
    KTRY_SET(auto hosts, root->query("SELECT host FROM mysql.user WHERE user = 'root' AND host <> 'localhost'"));
    for (const auto& row : hosts) {
        std::string host = row.str(0);
        std::string escaped;
        // Doubling each quote keeps the host inside the quoted literal: a'b becomes a''b.
        for (char c : host) escaped += c == '\'' ? std::string("''") : std::string(1, c);
        KTRY(root->execText(fmt::format("DROP USER 'root'@'{}'", escaped)));
    }
    root->close();
    return version;
}

}  // namespace

const std::vector<std::string>& options() {
    static const std::vector<std::string> list = {
#include "local_server_options.inc"
    };
    return list;
}

std::string readFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return trim(line);
}

Result<void> writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::trunc);
    out << text;
    out.close();
    // The stream is checked after close, so a failure while flushing also counts as a failed
    // write.
    if (!out) return fail(fmt::format("tidak bisa menulis {}", platform::pathText(p)));
    return {};
}

std::string logTail(const fs::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
        if (lines.size() > 3) lines.erase(lines.begin());
    }
    std::string out;
    // The kept lines are joined as "a | b | c"; a missing or empty log gives an empty string.
    for (const auto& l : lines) out += (out.empty() ? "" : " | ") + trim(l);
    return out;
}

bool configNamesOwnServer(const Config& cfg, const fs::path& dir) {
    std::error_code ec;
    return cfg.DB.Host == "127.0.0.1" && cfg.DB.User == "kelantra_app" && fs::is_directory(dir / "data" / "mysql", ec) &&
           fs::exists(dir / "root-password.txt", ec);
}

Result<void> provisionOrFollow(bool firstStart, Config cfg, int port, const fs::path& dir, const fs::path& data,
                               const Progress& progress) {
    if (firstStart) {
        progress("Membuat database toko dan akun program…");
        KTRY_SET(std::string version, keepOnlyLocalRoot(port));
        return provisionLocalDB(port, platform::pathText(dir), platform::pathText(data), version);
    }
    // This fires only when the last port was taken: say config holds 3306 and freePort handed out
    // 40123, then 40123 is saved.
    if (cfg.DB.Port != port) {
        cfg.DB.Port = port;
        KTRY(SaveConfig(cfg));
    }
    return {};
}

bool databaseGivenByEnvironment() {
    for (const char* name : {"KASIR_DB_HOST", "KASIR_DB_PORT", "KASIR_DB_USER", "KASIR_DB_NAME"})
        if (auto v = platform::getenvCI(name); v && !v->empty()) return true;
    return false;
}

}  // namespace kel::own

namespace kel {

void LocalServer::lepasJaga() {
    {
        std::lock_guard lk(mu_);
        stopping_ = true;
    }
    // The flag is atomic and set outside the lock because startAgain reads it while a start is
    // waiting.
    stopWatching_ = true;
    cv_.notify_all();
    // After a join, joinable is false, so a second call, as from the destructor, just returns.
    if (watcher_.joinable()) watcher_.join();
}

std::string LocalServer::logPath() const { return platform::pathText(platform::fsPath(dir_) / "error.log"); }

void LocalServer::jaga(Progress kabar, std::function<void()> pulih) {
    kabar_ = std::move(kabar);
    pulih_ = std::move(pulih);
    // Assigning to a thread that is still joinable terminates the program, so jaga runs at most
    // once before lepasJaga.
    watcher_ = std::thread([this] { watch(); });
}

void LocalServer::watch() {
    using namespace std::chrono_literals;
    // Returns true when the program is ending.
    auto pause = [this](std::chrono::milliseconds d) {
        std::unique_lock lk(mu_);
        // wait_for returns the predicate, so this is true as soon as stopping_ is set, even before
        // the pause ends.
        return cv_.wait_for(lk, d, [this] { return stopping_; });
    };
    while (!pause(250ms)) {
        if (platform::processRunning(pid_)) continue;
        kabar_("Server database lokal berhenti sendiri; dinyalakan lagi…");
        auto jeda = std::chrono::milliseconds(1000);
        for (;;) {
            auto started = own::startAgain(dir_, port_, &stopWatching_);
            if (started) {
                pid_ = *started;
                kabar_("Server database lokal sudah menyala lagi.");
                pulih_();
                break;
            }
            // A start cut short by lepasJaga ends the watcher quietly, with no message.
            if (stopWatching_) return;
            kabar_("Server database lokal belum bisa dinyalakan lagi: " + started.error().msg);
            if (pause(jeda)) return;
            // Pauses between failed starts go 1, 2, 4, 8, 16 seconds, then stay at 30.
            jeda = std::min<std::chrono::milliseconds>(jeda * 2, 30s);
        }
    }
}

}  // namespace kel
