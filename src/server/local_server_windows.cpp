// The shop's own MariaDB server on Windows: the MariaDB for Windows installed beside the program
// (mariadb\bin under the program folder, put there by the installer when the person packaging it
// had one). Its data lives in the data folder (DATA\mysql\data) as on Linux, since the program
// folder is not the shop's to write. Without such a server this start uses the server config.json
// names; on the first start the page's connection screen asks for one.
//
// The server runs in the program's job object: it ends with the program however the program ends,
// so no server is ever left running for a later start to take over. It is asked to stop through
// the shutdown event every MariaDB server on Windows listens on.
#include "server/local_server.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "common/text.hpp"
#include "db/config.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "server/own_server.hpp"

namespace fs = std::filesystem;

namespace kel {

namespace {

constexpr auto kStartWait = std::chrono::seconds(120);
constexpr auto kStopWait = std::chrono::seconds(120);

struct ServerPrograms {
    std::string installer;  // mariadb-install-db.exe
    std::string server;     // mariadbd.exe
};

// The server installed beside the program, or nothing.
std::optional<ServerPrograms> installedServer() {
    const fs::path bin = platform::fsPath(appDir()) / "mariadb" / "bin";
    ServerPrograms p{platform::pathText(bin / "mariadb-install-db.exe"), platform::pathText(bin / "mariadbd.exe")};
    if (!platform::isNonFolder(p.installer) || !platform::isNonFolder(p.server)) return std::nullopt;
    return p;
}

// Asks the server to stop in order and waits for it; ends it when it does not stop in time.
void stopServer(int pid) {
    if (platform::requestStop(fmt::format("MySQLShutdown{}", pid)) && platform::waitProcessEnd(pid, kStopWait)) return;
    platform::stopProcess(pid, kStopWait);
}

Result<void> waitUntilAnswering(int pid, int port, const fs::path& dir) {
    const auto until = std::chrono::steady_clock::now() + kStartWait;
    while (std::chrono::steady_clock::now() < until) {
        if (platform::loopbackAnswers(port)) return {};
        if (!platform::processRunning(pid))
            return fail(fmt::format("server database berhenti sendiri: {}", own::logTail(dir / "error.log")));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return fail(fmt::format("server database tidak menjawab di port {}: {}", port, own::logTail(dir / "error.log")));
}

Result<void> initialise(const ServerPrograms& p, const fs::path& dir) {
    // MariaDB's installer for Windows makes root@localhost (and its siblings) without a password.
    KTRY_SET(auto out, platform::runProcess({p.installer, {"--datadir=" + platform::pathText(dir / "data"), "--silent"}, {}, -1}));
    if (!out.ok()) {
        std::error_code ec;
        fs::remove_all(dir / "data", ec);  // a half-made data folder would look finished next time
        return fail(fmt::format("mariadb-install-db gagal ({}): {}", out.failureText(), trim(out.stderrText)));
    }
    return {};
}

Result<int> startServer(const ServerPrograms& p, const fs::path& dir, int port) {
    std::error_code ec;
    fs::create_directories(dir / "tmp", ec);
    fs::remove(dir / "mysqld.pid", ec);
    // Its own options only (none from a my.ini anywhere); TCP on loopback, no named pipe.
    std::vector<std::string> args = {"--no-defaults"};
    for (const std::string& a : {"--datadir=" + platform::pathText(dir / "data"), fmt::format("--port={}", port),
                                 std::string("--bind-address=127.0.0.1"),
                                 "--pid-file=" + platform::pathText(dir / "mysqld.pid"),
                                 "--log-error=" + platform::pathText(dir / "error.log"),
                                 "--tmpdir=" + platform::pathText(dir / "tmp")})
        args.push_back(a);
    args.insert(args.end(), own::options().begin(), own::options().end());
    KTRY_SET(int pid, platform::startProcess({p.server, args, {}, -1}));
    if (auto r = waitUntilAnswering(pid, port, dir); !r) {
        stopServer(pid);
        return fail(r.error());
    }
    return pid;
}

}  // namespace

LocalServer::~LocalServer() {
    lepasJaga();
    stopServer(pid_);
    std::error_code ec;
    fs::remove(platform::fsPath(dir_) / "mysqld.pid", ec);
}

Result<int> own::startAgain(const std::string& dir, int port, const std::atomic<bool>*) {
    const auto programs = installedServer();
    if (!programs) return fail("server MariaDB di folder program tidak ditemukan");
    return startServer(*programs, platform::fsPath(dir), port);
}

Result<std::unique_ptr<LocalServer>> startOwnServer(const Progress& progress) {
    if (own::databaseGivenByEnvironment()) return nullptr;
    const auto programs = installedServer();
    if (!programs) return nullptr;

    // Installed machine-wide, the data folder is ProgramData\Kelantra\settings; the first start
    // prepares the server there and writes config.json itself (the installer prepares nothing).
    const std::string data = dataDir();
    const fs::path dir = platform::fsPath(data) / "mysql";
    std::error_code ec;
    const bool firstStart = !fs::exists(platform::fsPath(data) / "config.json", ec);
    Config cfg;
    if (!firstStart) {
        auto [loaded, err] = LoadConfig();
        if (err || !own::configNamesOwnServer(loaded, dir)) return nullptr;
        cfg = loaded;
    }

    fs::create_directories(dir, ec);
    if (ec) return fail(fmt::format("tidak bisa membuat folder {}: {}", platform::pathText(dir), ec.message()));
    if (firstStart && !fs::is_directory(dir / "data" / "mysql", ec)) {
        progress("Menyiapkan folder database toko (sekali saja)…");
        KTRY(initialise(*programs, dir));
    }

    progress("Menyalakan server database lokal…");
    const auto last = parseIntStrict(own::readFirstLine(dir / "port"));
    KTRY_SET(const int port, platform::freeLoopbackPort(last && *last > 0 && *last < 65536 ? static_cast<int>(*last) : 0));
    KTRY(own::writeText(dir / "port", fmt::format("{}\n", port)));
    KTRY_SET(const int pid, startServer(*programs, dir, port));
    auto server = std::make_unique<LocalServer>(platform::pathText(dir), pid, port);
    KTRY(own::provisionOrFollow(firstStart, cfg, port, dir, platform::fsPath(data), progress));
    return server;
}

std::string ownServerFailureText(const Error& e) {
    return fmt::format(
        "Database lokal Kelantra tidak bisa disiapkan: {}\n\n"
        "Pastikan folder mariadb di folder program Kelantra lengkap (pasang ulang Kelantra bila perlu) dan "
        "folder data bisa ditulis, lalu jalankan Kelantra lagi. Untuk memakai server MariaDB/MySQL "
        "yang sudah ada, isi bagian \"db\" di config.json pada folder data.",
        e.msg);
}

}  // namespace kel
