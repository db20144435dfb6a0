#pragma once
// A stand-in for the central sync server, speaking its two calls, that can be told how to answer:
// 200 (optionally with duplicates), 200 with an HTML page, 401 with a message, 500 with an HTML
// page, or not at all (it hangs until released).
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace kel::test {

class FakeSyncServer {
public:
    enum class Mode { Ok, OkHtml, Unauthorized, ServerErrorHtml, Hang };
    struct Request {
        std::string method, path, apiKey, contentType, idempotencyKey;
        nlohmann::ordered_json body;  // null for a ping
    };

    // port 0: any free port.
    explicit FakeSyncServer(int port = 0) {
        svr_.Post(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        svr_.Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = port ? (svr_.bind_to_port("127.0.0.1", port) ? port : -1) : svr_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;  // could not bind: port() tells the test
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (!svr_.is_running()) std::this_thread::yield();
    }
    ~FakeSyncServer() {
        release();
        svr_.stop();
        if (thread_.joinable()) thread_.join();
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void setMode(Mode m, std::string pesan = "", int duplikat = 0) {
        std::lock_guard lk(mu_);
        mode_ = m;
        pesan_ = std::move(pesan);
        duplikat_ = duplikat;
        released_ = false;
    }
    // Lets hanging requests finish.
    void release() {
        std::lock_guard lk(mu_);
        released_ = true;
        cv_.notify_all();
    }
    std::vector<Request> requests() {
        std::lock_guard lk(mu_);
        return requests_;
    }
    // Sale numbers received over all accepted sends, in order.
    std::vector<std::string> acceptedNos() {
        std::lock_guard lk(mu_);
        return accepted_;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lk(mu_);
        Request r{req.method, req.path, req.get_header_value("X-API-Key"), req.get_header_value("Content-Type"),
                  req.get_header_value("Idempotency-Key"), nullptr};
        if (req.method == "POST") r.body = nlohmann::ordered_json::parse(req.body, nullptr, false);
        requests_.push_back(r);
        const bool ping = req.path == "/api/v1/ping";
        switch (mode_) {
            case Mode::Hang:
                cv_.wait_for(lk, std::chrono::seconds(30), [&] { return released_; });
                res.status = 200;
                res.set_content(R"({"ok":true})", "application/json");
                return;
            case Mode::Unauthorized:
                res.status = 401;
                res.set_content(nlohmann::json{{"ok", false}, {"pesan", pesan_}}.dump(), "application/json");
                return;
            case Mode::ServerErrorHtml:
                res.status = 500;
                res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
                return;
            case Mode::OkHtml:
                res.status = 200;
                res.set_content("<html><body>Selamat datang</body></html>", "text/html");
                return;
            case Mode::Ok:
                break;
        }
        if (ping) {
            res.set_content(R"({"ok":true,"waktu":"2025-01-15 10:00:00"})", "application/json");
            return;
        }
        if (req.path != "/api/v1/sync/transaksi") {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        int n = 0;
        if (r.body.is_object() && r.body["transaksi"].is_array())
            for (const auto& t : r.body["transaksi"]) {
                accepted_.push_back(t.value("no", ""));
                ++n;
            }
        res.set_content(nlohmann::json{{"ok", true},
                                       {"diterima", n - duplikat_},
                                       {"duplikat", duplikat_},
                                       {"itemGagal", 0},
                                       {"stok", r.body.is_object() && r.body["stok"].is_array() ? r.body["stok"].size() : 0},
                                       {"pesan", ""},
                                       {"waktuServer", "2025-01-15 10:00:00"}}
                            .dump(),
                        "application/json");
    }

    httplib::Server svr_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mu_;
    std::condition_variable cv_;
    Mode mode_ = Mode::Ok;
    std::string pesan_;
    int duplikat_ = 0;
    bool released_ = false;
    std::vector<Request> requests_;
    std::vector<std::string> accepted_;
};

}  // namespace kel::test
