#include "shell/http_server.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <httplib.h>

#include "app/operations.hpp"
#include "common/text.hpp"
#include "platform/platform.hpp"
#include "shell/page.hpp"

namespace fs = std::filesystem;

namespace kel {

namespace {

constexpr size_t kMaxBody = 8 * 1024 * 1024;
constexpr const char* kCookie = "kelantra_token";

bool constantTimeEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string cookieValue(const httplib::Request& req, const std::string& name) {
    const std::string cookies = req.get_header_value("Cookie");
    size_t pos = 0;
    while (pos < cookies.size()) {
        size_t end = cookies.find(';', pos);
        if (end == std::string::npos) end = cookies.size();
        std::string part = trim(std::string_view(cookies).substr(pos, end - pos));
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

void sendJSON(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

std::string contentTypeFor(const std::string& name) {
    std::string ext = lowerASCII(fs::path(name).extension().string());
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return "application/octet-stream";
}

}  // namespace

std::optional<std::string> reportDownloadPath(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    fs::path dir = fs::weakly_canonical(fs::path(dataDir()) / "laporan", ec);
    if (ec) return std::nullopt;
    fs::path p = fs::weakly_canonical(dir / name, ec);
    if (ec || p.parent_path() != dir || !fs::is_regular_file(p, ec)) return std::nullopt;
    return p.string();
}

struct HttpBridge::Impl {
    httplib::Server server;
};

HttpBridge::HttpBridge(App& app, ServeOptions opts) : impl_(std::make_unique<Impl>()), app_(app), opts_(std::move(opts)) {
    token_ = opts_.token;
    if (token_.empty()) {
        if (auto t = platform::getenvCI("KASIR_API_TOKEN"); t && !t->empty()) token_ = *t;
    }
    if (token_.empty()) token_ = platform::randomHex(24);
}

HttpBridge::~HttpBridge() { stop(); }

Result<int> HttpBridge::bind() {
    auto& srv = impl_->server;
    srv.new_task_queue = [] { return new httplib::ThreadPool(16); };
    srv.set_payload_max_length(kMaxBody);
    srv.set_read_timeout(30, 0);
    srv.set_write_timeout(60, 0);

    // Only this server's own address may be named in Host, and only its own pages may call it:
    // that blocks DNS rebinding and cross-site requests from other pages in the browser.
    auto hostAllowed = [this](const httplib::Request& req) {
        const std::string host = req.get_header_value("Host");
        const std::string p = std::to_string(port_);
        if (host != "127.0.0.1:" + p && host != "localhost:" + p) return false;
        if (req.has_header("Origin")) {
            const std::string origin = req.get_header_value("Origin");
            if (origin != "http://127.0.0.1:" + p && origin != "http://localhost:" + p) return false;
        }
        return true;
    };
    auto authorised = [this](const httplib::Request& req) {
        std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) == 0 && constantTimeEquals(auth.substr(7), token_)) return true;
        std::string c = cookieValue(req, kCookie);
        return !c.empty() && constantTimeEquals(c, token_);
    };

    srv.Get("/", [this, hostAllowed](const httplib::Request& req, httplib::Response& res) {
        if (!hostAllowed(req)) return sendJSON(res, 403, json{{"error", "alamat tidak diizinkan"}});
        const bool stale = req.has_param("token") && !constantTimeEquals(req.get_param_value("token"), token_);
        if (req.has_param("token") && !stale) {
            // Keep the token in a cookie the page cannot read and drop it from the address bar.
            res.set_header("Set-Cookie", std::string(kCookie) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
            res.set_redirect("/", 303);
            return;
        }
        // An address with another token (one printed by an earlier run) still gets the page, with
        // status 401 and no cookie: the page's calls are refused and it says which address to open.
        res.status = stale ? 401 : 200;
        res.set_header("Cache-Control", "no-store");
        std::string_view page = indexHtml();
        res.set_content(std::string(page), "text/html; charset=utf-8");
    });

    srv.Post(R"(/api/([A-Za-z0-9_]+))", [this, hostAllowed, authorised](const httplib::Request& req, httplib::Response& res) {
        if (!hostAllowed(req)) return sendJSON(res, 403, json{{"error", "alamat tidak diizinkan"}});
        if (!authorised(req)) return sendJSON(res, 401, json{{"error", "token tidak ada atau salah"}});
        const std::string name = req.matches[1];
        const Dispatcher& ops = operations();
        if (!ops.has(name)) return sendJSON(res, 404, json{{"error", "operasi tidak dikenal: " + name}});
        json args = json::array();
        if (!trim(req.body).empty()) {
            try {
                args = json::parse(req.body);
            } catch (const std::exception&) {
                return sendJSON(res, 400, json{{"error", "isi permintaan bukan JSON yang sah"}});
            }
        }
        OpOutcome out = ops.call(app_, name, args);
        sendJSON(res, out.status, out.body);
    });

    srv.Get(R"(/files/laporan/([^/]+))", [hostAllowed, authorised](const httplib::Request& req, httplib::Response& res) {
        if (!hostAllowed(req)) return sendJSON(res, 403, json{{"error", "alamat tidak diizinkan"}});
        if (!authorised(req)) return sendJSON(res, 401, json{{"error", "token tidak ada atau salah"}});
        auto path = reportDownloadPath(req.matches[1]);
        if (!path) return sendJSON(res, 404, json{{"error", "file laporan tidak ditemukan"}});
        std::ifstream in(*path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string name = fs::path(*path).filename().string();
        res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        res.set_content(ss.str(), contentTypeFor(name));
    });

    srv.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) sendJSON(res, 413, json{{"error", "isi permintaan terlalu besar (maks 8 MB)"}});
        else if (res.body.empty()) sendJSON(res, res.status, json{{"error", "tidak ditemukan"}});
    });

    if (opts_.port == 0) {
        port_ = srv.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return fail("tidak bisa membuka port di 127.0.0.1");
    } else {
        if (!srv.bind_to_port("127.0.0.1", opts_.port)) return fail("port " + std::to_string(opts_.port) + " sudah dipakai");
        port_ = opts_.port;
    }
    return port_;
}

void HttpBridge::listen() { impl_->server.listen_after_bind(); }

void HttpBridge::stop() {
    if (impl_) impl_->server.stop();
}

}  // namespace kel
