// Process entry: the provisioning command, browser mode (--serve) or the desktop window. Both
// modes first start the shop's own database server when this start uses it (preparing it on the
// very first start) and stop it when they end.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "common/text.hpp"
#include "platform/program.hpp"
#include "server/local_server.hpp"
#include "shell/desktop.hpp"
#include "shell/http_server.hpp"
#include "shell/provision_cmd.hpp"
#include "sync/sync.hpp"

namespace {

int serve(kel::App& app, int port) {
    kel::HttpBridge bridge(app, kel::ServeOptions{port, ""});
    auto bound = bridge.bind();
    if (!bound) {
        std::fprintf(stderr, "Error: %s\n", bound.error().msg.c_str());
        return 1;
    }
    // A stop request (Ctrl+C, SIGTERM) ends the server cleanly, so the shut-down and the own
    // database server's stop always run.
    std::thread waiter([&] {
        kel::platform::waitForStopRequest();
        bridge.stop();
    });
    waiter.detach();
    std::printf("[SERVER] http://127.0.0.1:%d/?token=%s\n", *bound, bridge.token().c_str());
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
        if (args[i] == "--serve") {
            serveMode = true;
        } else if (args[i] == "--port" && i + 1 < args.size()) {
            auto p = kel::parseIntStrict(args[++i]);
            if (!p || *p < 0 || *p > 65535) {
                std::fprintf(stderr, "port tidak valid: %s\n", args[i].c_str());
                return 2;
            }
            port = static_cast<int>(*p);
        }
    }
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
    auto ownServer = serveMode ? kel::startOwnServer(say) : kel::startOwnServerInWindow(say);
    if (!ownServer) {
        const auto& e = ownServer.error();
        std::fprintf(stderr, "%s\n", serveMode ? kel::ownServerFailureText(e).c_str() : e.msg.c_str());
        return 1;
    }
    kel::App app;
    // Synchronisation starts with the window (or the serving program) in both modes, and its
    // background task is ended before the application object goes away.
    app.onStartup([](kel::App& a) { kel::MulaiSinkronisasi(a.storeSource()); });
    int rc = 0;
    if (serveMode) {
        rc = serve(app, port);
    } else if (auto r = kel::runDesktop(app); !r) {
        std::fprintf(stderr, "Error: %s\n", r.error().msg.c_str());
        rc = 1;
    }
    kel::hentikanSinkronisasi();
    return rc;
}
