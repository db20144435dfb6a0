#include "server/local_server.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "common/text.hpp"
#include "db/config.hpp"
#include "db/db.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "server/own_server.hpp"

namespace fs = std::filesystem;

namespace kel {

namespace {

using own::configNamesOwnServer;
using own::databaseGivenByEnvironment;
using own::logTail;
using own::readFirstLine;
using own::writeText;
const std::vector<std::string>& kServerOptions = own::options();

constexpr auto kStartWait = std::chrono::seconds(120);
constexpr auto kStopWait = std::chrono::seconds(120);

// The first of the names found in the PATH or in the folders Debian keeps them in.
std::optional<std::string> findProgram(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (auto p = platform::findInPath(n)) return p;
        for (const char* dir : {"/usr/sbin/", "/usr/bin/"})
            if (::access((std::string(dir) + n).c_str(), X_OK) == 0) return std::string(dir) + n;
    }
    return std::nullopt;
}

// Whether something accepts connections on 127.0.0.1:port.
bool answers(int port) {
    const platform::Fd fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (fd.get() < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

// A loopback port nobody listens on: `preferred` when it is free, else one the system hands out.
Result<int> freePort(int preferred) {
    for (int want : {preferred, 0}) {
        const platform::Fd fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
        if (fd.get() < 0) return fail(fmt::format("socket: {}", platform::errnoText(errno)));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(want));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) continue;
        socklen_t len = sizeof a;
        if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0) continue;
        return static_cast<int>(ntohs(a.sin_port));
    }
    return fail("tidak ada port lokal yang bebas");
}

// The server a killed earlier start left running in this folder: its pid file names a live
// mariadbd whose data folder is ours.
int leftRunning(const fs::path& dir) {
    const auto pid = parseIntStrict(readFirstLine(dir / "mysqld.pid"));
    if (!pid || *pid <= 0 || !platform::processRunning(static_cast<int>(*pid))) return 0;
    std::ifstream in(fmt::format("/proc/{}/cmdline", *pid), std::ios::binary);
    const std::string cmdline(std::istreambuf_iterator<char>(in), {});
    return cmdline.find("--datadir=" + (dir / "data").string()) != std::string::npos ? static_cast<int>(*pid) : 0;
}

// The server's socket lives in a folder only the program's user may enter: MariaDB makes the
// socket itself writable by everyone.
fs::path socketPath(const fs::path& dir) { return dir / "run" / "mysqld.sock"; }

// Whether our server accepts connections on its own socket (only a server we started can have
// made it) and on its port.
bool ownSocketAnswers(const fs::path& dir) {
    const platform::Fd fd{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (fd.get() < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string p = socketPath(dir).string();
    if (p.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
    return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

// Until the server answers. A server we just started must answer on its own socket as well as on
// its port: something else listening on that port is not taken for it.
Result<void> waitUntilAnswering(int pid, int port, const fs::path& dir, bool started,
                                const std::atomic<bool>* stop = nullptr) {
    const auto until = std::chrono::steady_clock::now() + kStartWait;
    while (std::chrono::steady_clock::now() < until) {
        if (stop && *stop) return fail("dihentikan");
        if (answers(port) && (!started || ownSocketAnswers(dir)) && platform::processRunning(pid)) return {};
        if (!platform::processRunning(pid))
            return fail(fmt::format("server database berhenti sendiri: {}", logTail(dir / "error.log")));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return fail(fmt::format("server database tidak menjawab di port {}: {}", port, logTail(dir / "error.log")));
}

Result<void> initialise(const fs::path& dir) {
    auto installer = findProgram({"mariadb-install-db", "mysql_install_db"});
    if (!installer) return fail("program mariadb-install-db tidak ditemukan");
    // The bootstrap's temporary tables go into the server's own folder, as the server's do, not
    // into the machine's /tmp that other servers share.
    std::error_code made;
    fs::create_directories(dir / "tmp", made);
    std::vector<std::string> args = {"--no-defaults", "--auth-root-authentication-method=normal",
                                     "--datadir=" + (dir / "data").string(), "--skip-test-db",
                                     "--tmpdir=" + (dir / "tmp").string()};
    if (::getuid() == 0) args.push_back("--user=root");
    KTRY_SET(auto out, platform::runProcess({*installer, args, {}, -1}));
    if (!out.ok()) {
        std::error_code ec;
        fs::remove_all(dir / "data", ec);  // a half-made data folder would look finished next time
        return fail(fmt::format("mariadb-install-db gagal ({}): {}", out.failureText(), trim(out.stderrText)));
    }
    return {};
}

Result<int> startServer(const fs::path& dir, int port, const std::atomic<bool>* stop = nullptr) {
    auto server = findProgram({"mariadbd", "mysqld"});
    if (!server) return fail("program mariadbd tidak ditemukan");
    std::error_code ec;
    fs::create_directories(dir / "tmp", ec);
    if (auto r = platform::makePrivateDir(socketPath(dir).parent_path().string()); !r)
        return fail(fmt::format("tidak bisa membuat folder {}: {}", socketPath(dir).parent_path().string(), r.error().msg));
    fs::remove(dir / "mysqld.pid", ec);
    fs::remove(dir / "mysqld.sock", ec);  // where earlier versions kept it
    fs::remove(socketPath(dir), ec);
    std::vector<std::string> args = {"--no-defaults"};
    if (::getuid() == 0) args.push_back("--user=root");
    for (const std::string& a : {"--datadir=" + (dir / "data").string(), fmt::format("--port={}", port),
                                 std::string("--bind-address=127.0.0.1"), "--socket=" + socketPath(dir).string(),
                                 "--pid-file=" + (dir / "mysqld.pid").string(),
                                 "--log-error=" + (dir / "error.log").string(), "--tmpdir=" + (dir / "tmp").string()})
        args.push_back(a);
    args.insert(args.end(), kServerOptions.begin(), kServerOptions.end());
    KTRY_SET(int pid, platform::startProcess({*server, args, {}, -1}));
    if (auto r = waitUntilAnswering(pid, port, dir, true, stop); !r) {
        platform::stopProcess(pid, kStopWait);
        return fail(r.error());
    }
    return pid;
}

}  // namespace

LocalServer::~LocalServer() {
    lepasJaga();
    platform::stopProcess(pid_, kStopWait);
    std::error_code ec;
    fs::remove(fs::path(dir_) / "mysqld.pid", ec);
}

Result<int> own::startAgain(const std::string& dir, int port, const std::atomic<bool>* stop) {
    return startServer(dir, port, stop);
}

Result<std::unique_ptr<LocalServer>> startOwnServer(const Progress& progress) {
    if (databaseGivenByEnvironment()) return nullptr;
    // A machine-wide installation without its installer's configuration is refused when the
    // configuration is loaded; nothing is prepared in its place.
    if (installedSystemWide() && platform::getenvCI("KASIR_DATA_DIR").value_or("").empty()) return nullptr;

    const fs::path data = dataDir();
    const fs::path dir = data / "mysql";
    std::error_code ec;
    const bool firstStart = !fs::exists(data / "config.json", ec);
    Config cfg;
    if (!firstStart) {
        auto [loaded, err] = LoadConfig();
        if (err || !configNamesOwnServer(loaded, dir)) return nullptr;
        cfg = loaded;
    }

    fs::create_directories(dir, ec);
    if (ec) return fail(fmt::format("tidak bisa membuat folder {}: {}", dir.string(), ec.message()));
    if (firstStart && !fs::is_directory(dir / "data" / "mysql", ec)) {
        progress("Menyiapkan folder database toko (sekali saja)…");
        KTRY(initialise(dir));
    }

    int pid = leftRunning(dir);
    int port = 0;
    if (pid != 0) {
        // Left running by an earlier start that was killed: take it over as it is.
        progress("Menyambung ke server database yang masih menyala…");
        auto p = parseIntStrict(readFirstLine(dir / "port"));
        port = p ? static_cast<int>(*p) : 0;
        if (port <= 0 || !waitUntilAnswering(pid, port, dir, false)) {
            platform::stopProcess(pid, kStopWait);
            pid = 0;
        }
    }
    if (pid == 0) {
        progress("Menyalakan server database lokal…");
        const auto last = parseIntStrict(readFirstLine(dir / "port"));
        KTRY_SET(port, freePort(last && *last > 0 && *last < 65536 ? static_cast<int>(*last) : 0));
        KTRY(writeText(dir / "port", fmt::format("{}\n", port)));
        KTRY_SET(pid, startServer(dir, port));
    }
    auto server = std::make_unique<LocalServer>(dir.string(), pid, port);
    KTRY(own::provisionOrFollow(firstStart, cfg, port, dir, data, progress));
    return server;
}

std::string ownServerFailureText(const Error& e) {
    return fmt::format(
        "Database lokal Kelantra tidak bisa disiapkan: {}\n\n"
        "Pastikan paket MariaDB terpasang (sudo apt install mariadb-server-core mariadb-client) dan "
        "folder data bisa ditulis, lalu jalankan Kelantra lagi. Untuk memakai server MariaDB/MySQL "
        "yang sudah ada, isi bagian \"db\" di config.json pada folder data.",
        e.msg);
}

}  // namespace kel
