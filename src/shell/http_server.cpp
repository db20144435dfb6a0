// Browser mode's loopback server.
//
// One thread (the gate) owns every socket: it accepts, reads each request in full under time and
// size limits, answers what needs no operation (the page, refusals) itself and writes every
// answer without blocking. Only complete requests that passed the address and token checks reach
// the worker threads, which run the operation and hand the answer back to the gate. So a client
// that connects and sends nothing, or sends slowly, or promises a body it never sends, costs one
// socket for a few seconds and never a worker that the page's calls need.
#include "shell/http_server.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "app/operations.hpp"
#include "common/text.hpp"
#include "common/workers.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "shell/http_request.hpp"
#include "shell/page.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace kel {

namespace {

constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kMaxBody = 8 * 1024 * 1024;
constexpr auto kRequestTime = 5s;  // from a request's first byte to its last
constexpr auto kIdleTime = 5s;     // an open connection waiting for its next request
constexpr auto kWriteTime = 10s;   // an answer not taken up for this long is dropped
constexpr auto kLingerTime = 2s;   // after refusing a body unread, swallow what still comes
constexpr size_t kMaxConnections = 256;
constexpr size_t kWorkers = 8;
constexpr size_t kMaxJsonDepth = 64;
constexpr const char* kCookie = "kelantra_token";

bool constantTimeEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string cookieValue(const http::Request& req, const std::string& name) {
    const std::string cookies = req.header("cookie");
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

http::Response jsonAnswer(int status, const json& body) {
    http::Response r;
    r.status = status;
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

http::Response errorAnswer(int status, const std::string& msg) { return jsonAnswer(status, json{{"error", msg}}); }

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
    fs::path dir = fs::weakly_canonical(platform::fsPath(dataDir()) / "laporan", ec);
    if (ec) return std::nullopt;
    fs::path p = fs::weakly_canonical(dir / platform::fsPath(name), ec);
    if (ec || p.parent_path() != dir || !fs::is_regular_file(p, ec)) return std::nullopt;
    return platform::pathText(p);
}

struct HttpBridge::Impl {
    enum class State { Head, Body, Working, Writing, Lingering };

    struct Conn {
        platform::Socket sock;
        State state = State::Head;
        std::string in;       // bytes read and not yet consumed
        std::string out;      // answer being written
        size_t outPos = 0;
        bool started = false;  // the current request's first byte has arrived
        bool keepAlive = true;
        Clock::time_point deadline;
        http::Request req;
        size_t headLen = 0;
    };

    struct Done {
        uint64_t conn;
        std::string bytes;
        bool keepAlive;
    };

    HttpBridge& owner;
    platform::Socket listener;
    platform::Waker waker;
    std::atomic<bool> stopping{false};
    std::unordered_map<uint64_t, Conn> conns;
    uint64_t nextId = 1;

    std::mutex mu;  // guards done
    std::deque<Done> done;
    WorkerPool* workers = nullptr;  // while run() runs

    explicit Impl(HttpBridge& o) : owner(o) {}

    void wake() { waker.wake(); }

    // ---- checks made on the head alone -------------------------------------------------------

    // Only this server's own address may be named in Host, and only its own pages may call it:
    // that blocks DNS rebinding and cross-site requests from other pages in the browser.
    bool hostAllowed(const http::Request& req) const {
        const std::string host = req.header("host");
        const std::string p = std::to_string(owner.port_);
        if (host != "127.0.0.1:" + p && host != "localhost:" + p) return false;
        if (req.hasHeader("origin")) {
            const std::string origin = req.header("origin");
            if (origin != "http://127.0.0.1:" + p && origin != "http://localhost:" + p) return false;
        }
        return true;
    }

    enum class Auth { Token, Cookie, None };
    Auth authorised(const http::Request& req) const {
        const std::string auth = req.header("authorization");
        if (auth.rfind("Bearer ", 0) == 0 && constantTimeEquals(auth.substr(7), owner.token_)) return Auth::Token;
        std::string c = cookieValue(req, kCookie);
        return !c.empty() && constantTimeEquals(c, owner.token_) ? Auth::Cookie : Auth::None;
    }

    // A browser sends the cookie with whatever request any page makes to this address; the
    // program's own page also says where it comes from (its Origin, which hostAllowed has checked,
    // or Sec-Fetch-Site for a download it opens). A request carrying the cookie alone and neither
    // is not taken for the page's.
    static bool fromOwnPage(const http::Request& req) {
        return req.hasHeader("origin") || lowerASCII(req.header("sec-fetch-site")) == "same-origin";
    }

    static bool validOpName(const std::string& s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    }

    // What the head asks for: an answer given at once (refusals, the page), or nullopt when the
    // request goes to a worker once its body is in.
    std::optional<http::Response> answerFromHead(const http::Request& req) const {
        const bool api = req.path.rfind("/api/", 0) == 0;
        const bool download = req.path.rfind("/files/laporan/", 0) == 0;
        if (req.path == "/") {
            if (req.method != "GET") return errorAnswer(405, "metode tidak didukung");
        } else if (api) {
            if (req.method != "POST") return errorAnswer(405, "metode tidak didukung");
        } else if (download) {
            if (req.method != "GET") return errorAnswer(405, "metode tidak didukung");
        } else {
            return errorAnswer(404, "tidak ditemukan");
        }
        if (!hostAllowed(req)) return errorAnswer(403, "alamat tidak diizinkan");
        if (req.path == "/") return pageAnswer(req);
        const Auth how = authorised(req);
        if (how == Auth::None) return errorAnswer(401, "token tidak ada atau salah");
        if (how == Auth::Cookie && !fromOwnPage(req)) return errorAnswer(403, "permintaan bukan dari halaman aplikasi");
        if (api) {
            const std::string name = req.path.substr(5);
            if (!validOpName(name) || !operations().has(name))
                return errorAnswer(404, "operasi tidak dikenal: " + name);
        }
        return std::nullopt;
    }

    http::Response pageAnswer(const http::Request& req) const {
        const auto token = req.param("token");
        const bool stale = token && !constantTimeEquals(*token, owner.token_);
        if (token && !stale) {
            // Keep the token in a cookie the page cannot read and drop it from the address bar.
            http::Response r;
            r.status = 303;
            r.contentType.clear();
            r.headers = {{"Set-Cookie", std::string(kCookie) + "=" + owner.token_ + "; Path=/; HttpOnly; SameSite=Strict"},
                         {"Location", "/"},
                         {"Cache-Control", "no-store"}};
            return r;
        }
        // An address with another token (one printed by an earlier run) still gets the page, with
        // status 401 and no cookie: the page's calls are refused and it says which address to open.
        http::Response r;
        r.status = stale ? 401 : 200;
        r.contentType = "text/html; charset=utf-8";
        r.body = std::string(indexHtml());
        r.headers.emplace_back("Cache-Control", "no-store");
        return r;
    }

    // ---- work done by the workers ------------------------------------------------------------

    http::Response answerWork(const http::Request& req) {
        if (req.path.rfind("/api/", 0) == 0) {
            json args = json::array();
            if (!trim(req.body).empty()) {
                // Arguments are a few levels deep; a body nested deeper is refused before it is
                // parsed, which would take a worker for seconds.
                if (!http::jsonDepthWithin(req.body, kMaxJsonDepth))
                    return errorAnswer(400, "isi permintaan bersarang terlalu dalam");
                try {
                    args = json::parse(req.body);
                } catch (const std::exception&) {
                    return errorAnswer(400, "isi permintaan bukan JSON yang sah");
                }
            }
            OpOutcome out = operations().call(owner.app_, req.path.substr(5), args);
            return jsonAnswer(out.status, out.body);
        }
        auto path = reportDownloadPath(req.path.substr(std::strlen("/files/laporan/")));
        if (!path) return errorAnswer(404, "file laporan tidak ditemukan");
        // The file may be gone or unreadable between the check and here.
        std::ifstream in(platform::fsPath(*path), std::ios::binary);
        if (!in) return errorAnswer(404, "file laporan tidak ditemukan");
        std::ostringstream ss;
        ss << in.rdbuf();
        if (in.bad()) return errorAnswer(500, "file laporan gagal dibaca");
        http::Response r;
        const std::string name = platform::pathText(platform::fsPath(*path).filename());
        r.contentType = contentTypeFor(name);
        r.body = ss.str();
        r.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
        r.headers.emplace_back("Cache-Control", "no-store");
        return r;
    }

    // Runs on a worker: answers the request and hands the answer to the gate.
    void work(uint64_t conn, const http::Request& req) {
        http::Response r;
        try {
            r = answerWork(req);
        } catch (const std::exception& e) {
            r = errorAnswer(500, std::string("kesalahan internal: ") + e.what());
        }
        {
            std::lock_guard lk(mu);
            done.push_back(Done{conn, http::serialize(r, req.keepAlive), req.keepAlive});
        }
        wake();
    }

    // ---- the gate ----------------------------------------------------------------------------

    void closeConn(uint64_t id) {
        auto it = conns.find(id);
        if (it == conns.end()) return;
        conns.erase(it);
    }

    void startWrite(Conn& c, std::string bytes, bool keepAlive) {
        c.out = std::move(bytes);
        c.outPos = 0;
        c.keepAlive = keepAlive;
        c.state = State::Writing;
        c.deadline = Clock::now() + kWriteTime;
    }

    // Answers at once. A request whose body was not read ends the connection: the answer is
    // written, then whatever the client still sends is swallowed for a moment so that it can
    // read the answer instead of a reset.
    void answerNow(Conn& c, const http::Response& r, bool bodyConsumed) {
        const bool keep = bodyConsumed && c.req.keepAlive;
        startWrite(c, http::serialize(r, keep), keep);
    }

    void beginRequest(Conn& c) {
        c.state = State::Head;
        c.req = http::Request{};
        c.headLen = 0;
        c.started = !c.in.empty();
        c.deadline = Clock::now() + (c.started ? kRequestTime : kIdleTime);
    }

    // Moves a connection forward with the bytes it has.
    void advance(uint64_t id) {
        Conn& c = conns.at(id);
        if (c.state == State::Head) {
            if (!c.in.empty() && !c.started) {
                c.started = true;
                c.deadline = Clock::now() + kRequestTime;
            }
            size_t end = c.in.find("\r\n\r\n");
            size_t sep = 4;
            if (size_t lf = c.in.find("\n\n"); lf != std::string::npos && (end == std::string::npos || lf < end)) {
                end = lf;
                sep = 2;
            }
            if (end == std::string::npos) {
                if (c.in.size() > kMaxHead) answerNow(c, errorAnswer(431, "kepala permintaan terlalu besar"), false);
                return;
            }
            if (end > kMaxHead) {
                answerNow(c, errorAnswer(431, "kepala permintaan terlalu besar"), false);
                return;
            }
            auto parsed = http::parseHead(std::string_view(c.in).substr(0, end), kMaxBody);
            if (!parsed) {
                answerNow(c, errorAnswer(parsed.error().status, parsed.error().msg), false);
                return;
            }
            c.req = std::move(*parsed);
            c.headLen = end + sep;
            if (auto now = answerFromHead(c.req)) {
                // Answered without the body: keep the connection only when there was none.
                const bool noBody = c.req.contentLength == 0;
                if (noBody) c.in.erase(0, c.headLen);
                answerNow(c, *now, noBody);
                return;
            }
            if (c.req.expectContinue && c.in.size() < c.headLen + c.req.contentLength) {
                static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] auto n = platform::sendSome(c.sock.get(), kContinue, sizeof kContinue - 1);
            }
            c.state = State::Body;
        }
        if (c.state == State::Body) {
            if (c.in.size() < c.headLen + c.req.contentLength) return;
            c.req.body = c.in.substr(c.headLen, c.req.contentLength);
            c.in.erase(0, c.headLen + c.req.contentLength);
            c.state = State::Working;
            workers->submit([this, id, req = std::move(c.req)] { work(id, req); });
        }
    }

    void onReadable(uint64_t id) {
        Conn& c = conns.at(id);
        char buf[65536];
        for (;;) {
            const auto n = platform::recvSome(c.sock.get(), buf, sizeof buf);
            if (n > 0) {
                if (c.state == State::Lingering) continue;  // swallowed
                c.in.append(buf, static_cast<size_t>(n));
                // Read no further than the request needs: a head over its limit is answered at
                // once, and the next request waits in the socket until this one is answered.
                advance(id);
                if (c.state != State::Head && c.state != State::Body) return;
                continue;
            }
            const int err = n < 0 ? platform::socketError() : 0;
            if (n < 0 && platform::wouldBlock(err)) return;
            if (n < 0 && platform::interrupted(err)) continue;
            return closeConn(id);  // the client closed (or failed): nothing more will come
        }
    }

    void onWritable(uint64_t id) {
        Conn& c = conns.at(id);
        while (c.outPos < c.out.size()) {
            const auto n = platform::sendSome(c.sock.get(), c.out.data() + c.outPos, c.out.size() - c.outPos);
            if (n > 0) {
                c.outPos += static_cast<size_t>(n);
                c.deadline = Clock::now() + kWriteTime;
                continue;
            }
            const int err = n < 0 ? platform::socketError() : 0;
            if (n < 0 && platform::wouldBlock(err)) return;
            if (n < 0 && platform::interrupted(err)) continue;
            return closeConn(id);
        }
        c.out.clear();
        c.outPos = 0;
        if (!c.keepAlive) {
            platform::shutdownWrite(c.sock.get());
            c.state = State::Lingering;
            c.in.clear();
            c.deadline = Clock::now() + kLingerTime;
            return;
        }
        beginRequest(c);
        advance(id);
    }

    void onDone(Done d) {
        auto it = conns.find(d.conn);
        if (it == conns.end()) return;
        Conn& c = it->second;
        startWrite(c, std::move(d.bytes), d.keepAlive && c.keepAlive);
        onWritable(d.conn);
    }

    // A full table makes room by dropping the oldest connection that is still only reading.
    bool makeRoom() {
        if (conns.size() < kMaxConnections) return true;
        uint64_t victim = 0;
        Clock::time_point oldest = Clock::time_point::max();
        for (const auto& [id, c] : conns) {
            if ((c.state == State::Head || c.state == State::Body || c.state == State::Lingering) && c.deadline < oldest) {
                oldest = c.deadline;
                victim = id;
            }
        }
        if (!victim) return false;
        closeConn(victim);
        return true;
    }

    void acceptAll() {
        for (;;) {
            platform::Socket sock = platform::acceptConnection(listener.get());
            if (!sock) return;  // none waiting, or a transient failure: try again at the next wake-up
            if (!makeRoom()) continue;
            Conn c;
            c.sock = std::move(sock);
            beginRequest(c);
            conns.emplace(nextId++, std::move(c));
        }
    }

    void expire() {
        const auto now = Clock::now();
        std::vector<uint64_t> late;
        for (const auto& [id, c] : conns)
            if (c.state != State::Working && c.deadline <= now) late.push_back(id);
        for (uint64_t id : late) {
            Conn& c = conns.at(id);
            if (c.state == State::Head && !c.started) {
                closeConn(id);  // idle: nothing was asked, nothing to answer
            } else if (c.state == State::Head || c.state == State::Body) {
                answerNow(c, errorAnswer(408, "permintaan terlalu lambat atau tidak lengkap"), false);
                onWritable(id);
            } else {
                closeConn(id);
            }
        }
    }

    void run() {
        WorkerPool pool(kWorkers);
        workers = &pool;
        std::vector<pollfd> fds;
        std::vector<uint64_t> ids;
        while (!stopping) {
            fds.clear();
            ids.clear();
            fds.push_back({waker.pollable(), POLLIN, 0});
            fds.push_back({listener.get(), POLLIN, 0});
            auto next = Clock::now() + 1s;
            for (const auto& [id, c] : conns) {
                if (c.state == State::Working) continue;  // its worker answers through the wake-up pipe
                next = std::min(next, c.deadline);
                fds.push_back({c.sock.get(), static_cast<short>(c.state == State::Writing ? POLLOUT : POLLIN), 0});
                ids.push_back(id);
            }
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            int rc = platform::pollSockets(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1));
            if (rc < 0 && !platform::interrupted(platform::socketError())) break;
            if (stopping) break;
            if (fds[0].revents) {
                waker.drain();
                std::deque<Done> ready;
                {
                    std::lock_guard lk(mu);
                    ready.swap(done);
                }
                for (auto& d : ready) onDone(std::move(d));
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents || !conns.count(ids[i - 2])) continue;
                const uint64_t id = ids[i - 2];
                const State st = conns.at(id).state;
                if (st == State::Writing) onWritable(id);
                else if (st != State::Working) onReadable(id);
            }
            if (fds[1].revents) acceptAll();
            expire();
        }
        pool.stop();
        workers = nullptr;
        conns.clear();
    }
};

HttpBridge::HttpBridge(App& app, ServeOptions opts) : impl_(std::make_unique<Impl>(*this)), app_(app), opts_(std::move(opts)) {
    token_ = opts_.token;
    if (token_.empty()) {
        if (auto t = platform::getenvCI("KASIR_API_TOKEN"); t && !t->empty()) token_ = *t;
    }
    if (token_.empty()) token_ = platform::randomHex(24);
}

HttpBridge::~HttpBridge() { stop(); }

Result<int> HttpBridge::bind() {
    auto& im = *impl_;
    if (auto w = im.waker.open(); !w) return fail("tidak bisa menyiapkan server: " + w.error().msg);
    auto bound = platform::listenLoopback(opts_.port, true);
    if (!bound) {
        if (opts_.port == 0) return fail("tidak bisa membuka port di 127.0.0.1");
        return fail("port " + std::to_string(opts_.port) + " sudah dipakai");
    }
    im.listener = std::move(bound->socket);
    port_ = bound->port;
    return port_;
}

void HttpBridge::listen() {
    if (!impl_->listener) return;
    impl_->run();
}

void HttpBridge::stop() {
    if (!impl_) return;
    impl_->stopping = true;
    impl_->wake();
}

}  // namespace kel
