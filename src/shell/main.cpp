// Process entry: the provisioning command, browser mode (--serve) or the desktop window. Both
// modes first start the shop's own database server when this start uses it (preparing it on the
// very first start) and stop it when they end.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/version.hpp"
#include "common/text.hpp"
#include "platform/open.hpp"
#include "platform/platform.hpp"
#include "platform/program.hpp"
#include "server/local_server.hpp"
#include "server/single_instance.hpp"
#include "shell/desktop.hpp"
#include "shell/http_server.hpp"
#include "shell/provision_cmd.hpp"
#include "sync/sync.hpp"

namespace {

constexpr const char* kUsage =
    "Pakai: kelantra [PILIHAN]\n"
    "Kasir dan pembukuan toko: membuka jendela Kelantra (atau mode browser tanpa layar).\n"
    "\n"
    "  --serve [--port N]    mode browser: halaman dan operasi di http://127.0.0.1:N (bawaan 7788;\n"
    "                        0 memilih port bebas); alamat lengkap dengan token dicetak saat siap\n"
    "  --provision-local-db PORT MYSQL_ROOT SETTINGS_DIR\n"
    "                        siapkan server MySQL/MariaDB baru untuk toko, lalu selesai\n"
    "  --help                tampilkan bantuan ini\n"
    "  --version             tampilkan versi\n"
    "\n"
    "Folder data: $KASIR_DATA_DIR, atau ~/.local/share/Kelantra/settings. Satu folder data dipakai\n"
    "satu Kelantra: menyalakan yang kedua memunculkan yang sudah berjalan. Lihat juga: man kelantra.\n";

// A second start on a data folder whose program runs already: that program is brought forward (or
// its address given) and this one ends.
int handOver(const kel::RunningInstance& other, bool serveMode) {
    if (other.mode == "browser" && !other.address.empty()) {
        std::printf("[kelantra] Kelantra sudah berjalan pada folder data ini (proses %d); buka alamatnya: %s\n", other.pid,
                    other.address.c_str());
        if (!serveMode) (void)kel::platform::openWithDesktop(other.address);
    } else if (kel::platform::askToComeForward(other.pid)) {
        std::printf("[kelantra] Kelantra sudah berjalan pada folder data ini (proses %d); jendelanya dimunculkan.\n",
                    other.pid);
    } else {
        std::printf("[kelantra] Kelantra sudah berjalan pada folder data ini (proses %d).\n", other.pid);
    }
    std::fflush(stdout);
    return 0;
}

int serve(kel::App& app, int port, kel::InstanceLock* lock) {
    kel::HttpBridge bridge(app, kel::ServeOptions{port, ""});
    auto bound = bridge.bind();
    if (!bound) {
        std::fprintf(stderr, "Error: %s\n", bound.error().msg.c_str());
        return 1;
    }
    const std::string address = "http://127.0.0.1:" + std::to_string(*bound) + "/?token=" + bridge.token();
    if (lock) (void)lock->announce("browser", address);
    // A stop request (Ctrl+C, SIGTERM) ends the server cleanly, so the shut-down and the own
    // database server's stop always run.
    std::thread waiter([&] {
        kel::platform::waitForStopRequest();
        bridge.stop();
    });
    waiter.detach();
    std::printf("[SERVER] %s\n", address.c_str());
    std::fflush(stdout);
    app.startup(nullptr);
    bridge.listen();
    app.shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    kel::platform::useStartingConsole();
    const std::vector<std::string> args = kel::platform::programArguments(argc, argv);
    if (!args.empty() && args[0] == "--provision-local-db") return kel::provisionCommand(args);

    bool serveMode = false;
    int port = 7788;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (args[i] == "--version" || args[i] == "-V") {
            std::printf("kelantra %s\n", kel::versi().c_str());
            return 0;
        } else if (args[i] == "--serve") {
            serveMode = true;
        } else if (args[i] == "--port" && i + 1 < args.size()) {
            auto p = kel::parseIntStrict(args[++i]);
            if (!p || *p < 0 || *p > 65535) {
                std::fprintf(stderr, "port tidak valid: %s\n", args[i].c_str());
                return 2;
            }
            port = static_cast<int>(*p);
        } else {
            std::fprintf(stderr, "pilihan tidak dikenal: %s\n\n%s", args[i].c_str(), kUsage);
            return 2;
        }
    }
    // Another start asks a running window to come forward; until the window listens for that, the
    // request must not end the program.
    kel::platform::ignoreComeForwardRequests();
    if (serveMode) {
        // A stop request that comes while the database starts waits until the server runs.
        if (auto r = kel::platform::catchStopRequests(); !r) {
            std::fprintf(stderr, "%s\n", r.error().msg.c_str());
            return 1;
        }
    }
    // Each step of the own server's start is one line on the terminal as well.
    const kel::Progress say = [](const std::string& line) {
        std::printf("[kelantra] %s\n", line.c_str());
        std::fflush(stdout);
    };
    // One program per data folder: a second start hands over to the first.
    std::optional<kel::InstanceLock> lock;
    auto taken = kel::InstanceLock::take(kel::dataDir(), std::chrono::minutes(3));
    if (!taken) {
        // The folder cannot even be locked (it cannot be written): the start goes on and says why
        // it fails further on.
        say("peringatan: " + taken.error().msg);
    } else if (auto* other = std::get_if<kel::RunningInstance>(&*taken)) {
        return handOver(*other, serveMode);
    } else {
        lock.emplace(std::move(std::get<kel::InstanceLock>(*taken)));
    }

    auto ownServer = serveMode ? kel::startOwnServer(say) : kel::startOwnServerInWindow(say);
    if (!ownServer) {
        const auto& e = ownServer.error();
        std::fprintf(stderr, "%s\n", serveMode ? kel::ownServerFailureText(e).c_str() : e.msg.c_str());
        return 1;
    }
    kel::App app;
    if (*ownServer) {
        // The own server is watched: started again when it ends by itself, the store reconnected
        // and the page told. The watcher calls into the application object: when the program
        // ends, it stops first, before the synchronisation and the stores.
        app.setServerLokal((*ownServer)->logPath());
        (*ownServer)->jaga(say, [&app] {
            app.ReconnectDatabase();
            app.catatPemberitahuan(
                "Server database lokal sempat berhenti dan sudah dinyalakan lagi. Pembayaran yang sedang "
                "berjalan saat itu: ulangi dengan tombol yang sama, transaksi tidak akan tercatat dua kali.");
        });
        app.onShutdown([server = ownServer->get()](kel::App&) { server->lepasJaga(); });
    }
    // Synchronisation starts with the window (or the serving program) in both modes, and its
    // background task ends first when the program ends, before the stores close.
    app.onStartup([](kel::App& a) { kel::MulaiSinkronisasi(a.storeSource()); });
    app.onShutdown([](kel::App&) { kel::hentikanSinkronisasi(); });
    int rc = 0;
    if (serveMode) {
        rc = serve(app, port, lock ? &*lock : nullptr);
    } else {
        if (lock) (void)lock->announce("desktop", "");
        if (auto r = kel::runDesktop(app); !r) {
            std::fprintf(stderr, "Error: %s\n", r.error().msg.c_str());
            rc = 1;
        }
    }
    return rc;
}
