/*
 * Runs the HTTP bridge end to end over real loopback sockets, with App operations behind it. The
 * Bridge fixture builds one App per suite on a temporary data directory and a copied config. It
 * binds the bridge to a free port, starts the App, then runs the listener on a background thread
 * that every TEST_F shares. Well-formed calls go through httplib clients, while RawConn sends
 * byte-exact, partial or stalled requests and statusOf reads the code from the raw answer.
 * EveryOperation builds its own bridge over an App whose database failed to open, and walks the
 * whole operation table.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/operations.hpp"
#include "platform/net.hpp"
#include "platform/open.hpp"
#include "shell/http_server.hpp"
#include "support/app_env.hpp"
#include "support/test_db.hpp"
#include "sync/sync.hpp"

namespace kel {
namespace {

using namespace std::chrono_literals;

// A plain TCP connection to the server, for requests no well-behaved client would send.
class RawConn {
public:
    // connected_ is true only when the socket opened and connect succeeded; the && skips connect
    // entirely on a failed socket, so callers check connected() before sending.
    explicit RawConn(int port) : sock_(platform::openSocket(AF_INET, SOCK_STREAM, 0, false)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port goes in network byte order; the address is always loopback, so only the bridge
        // on this machine is reached.
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = sock_ && ::connect(sock_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        // Succeeds only if one sendSome call writes every byte. A partial write is reported as
        // failure, not retried, and TricklingRequestIsCutOff takes false as the end of the
        // connection.
        return platform::sendSome(sock_.get(), bytes.data(), bytes.size()) == static_cast<ptrdiff_t>(bytes.size());
    }
    // Everything the server sends until it closes the connection or `limit` passes.
    std::string readUntilClosed(std::chrono::milliseconds limit) {
        std::string out;
        // The deadline is fixed once on a steady clock, and each round waits only for what is
        // left. With a 200 ms limit and a first chunk at 50 ms, the next poll waits at most 150
        // ms.
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return out;
            pollfd p{sock_.get(), POLLIN, 0};
            // A poll timeout or error returns what was collected without marking the connection
            // closed, so a still-open silent server is told apart from one that hung up.
            if (platform::pollSockets(&p, 1, static_cast<int>(left.count())) <= 0) return out;
            char buf[4096];
            const auto n = platform::recvSome(sock_.get(), buf, sizeof buf);
            // recv giving 0 (orderly close) or a negative value (error) both set closedByServer_.
            // The flag is never cleared, so it stays true for later calls.
            if (n <= 0) {
                closedByServer_ = true;
                return out;
            }
            out.append(buf, static_cast<size_t>(n));
        }
    }
    bool closedByServer() const { return closedByServer_; }

private:
    platform::Socket sock_;
    bool connected_ = false;
    bool closedByServer_ = false;
};

// "HTTP/1.1 408 ..." gives 408; 0 when nothing came.
int statusOf(const std::string& answer) {
    // rfind at position 0 tests only the start, and the size check guarantees characters 9 to 11
    // exist. "HTTP/1.1 408 Request Timeout" gives "408", so 408; an empty answer or another
    // protocol version gives 0.
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

// One serving program for the suite: a real App on a private database behind the HTTP bridge.
class Bridge : public ::testing::Test {
protected:
    // The data directory variable is set before the config is saved and the App is built, so both
    // use the temporary directory. Port 0 lets bind pick a free port, which it returns for the
    // clients.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        env_ = new test::EnvGuard();
        env_->set("KASIR_DATA_DIR", dir_->str());
        cfg_ = test::copiedConfig("bridge");
        // A failed save is recorded but setup goes on.
        EXPECT_TRUE(SaveConfig(cfg_));
        app_ = new App();
        bridge_ = new HttpBridge(*app_, ServeOptions{0, "rahasia-uji"});
        auto port = bridge_->bind();
        ASSERT_TRUE(port) << port.error().msg;
        port_ = *port;
        // startup runs only after bind has succeeded, and before any request can arrive through
        // listen.
        app_->startup(nullptr);
        // listen blocks until stop, so it gets its own thread; the lambda captures nothing and
        // reads the static pointer.
        thread_ = new std::thread([] { bridge_->listen(); });
    }
    // stop must come first so listen returns and join does not hang. The bridge is deleted before
    // the App it was built on, and the test database is dropped by the name kept in cfg_.
    static void TearDownTestSuite() {
        bridge_->stop();
        thread_->join();
        delete thread_;
        delete bridge_;
        delete app_;
        test::dropDatabase(cfg_.DB.Database);
        delete env_;
        delete dir_;
    }
    // Each call gets a fresh client with a 10 second read timeout, so a hung server fails the test
    // instead of stalling the suite.
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(10, 0);
        return c;
    }
    // The default matches the token given in ServeOptions; any other value yields a bearer header
    // the server must refuse.
    static httplib::Headers auth(const std::string& token = "rahasia-uji") {
        return {{"Authorization", "Bearer " + token}};
    }
    // The shared objects live on the heap, so they are created and destroyed in the suite hooks,
    // in a set order.
    static inline test::TempDir* dir_ = nullptr;
    static inline test::EnvGuard* env_ = nullptr;
    static inline Config cfg_;
    static inline App* app_ = nullptr;
    static inline HttpBridge* bridge_ = nullptr;
    static inline std::thread* thread_ = nullptr;
    static inline int port_ = 0;
};

TEST_F(Bridge, AnswersOperationsWithResultOrError) {
    auto c = client();
    // Operations are POSTed to /api/<name>; an empty body works here for an operation with no
    // arguments.
    auto r = c.Post("/api/GetSession", auth(), "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    auto body = json::parse(r->body);
    EXPECT_EQ(body["result"]["namaToko"], "KELANTRA");

    // Arguments are a JSON array in parameter order; the value written here is read back by
    // GetSetting below.
    r = c.Post("/api/SetSetting", auth(), R"(["alamat","Jl. Melati 3"])", "application/json");
    ASSERT_TRUE(r);
    // An operation with nothing to return serializes to exactly a null result.
    EXPECT_EQ(r->body, R"({"result":null})");
    r = c.Post("/api/GetSetting", auth(), R"(["alamat"])", "application/json");
    EXPECT_EQ(json::parse(r->body)["result"], "Jl. Melati 3");

    // An operation's own failure is an error text with status 200.
    r = c.Post("/api/PilihLogo", auth(), "[]", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"({"error":"tidak ada file dipilih"})");
}

TEST_F(Bridge, RefusesBadRequestsWithoutFalling) {
    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
        std::string body;
        int status;
    };
    // Each refusal must carry its own status and a JSON error member. Refusals cover token, Host
    // and Origin checks, the operation name, the body's shape, and argument types and ranges.
    const std::vector<Case> cases = {
        {"no token", "/api/GetSession", {}, "[]", 401},
        {"wrong token", "/api/GetSession", auth("salah"), "[]", 401},
        {"foreign host", "/api/GetSession", {{"Authorization", "Bearer rahasia-uji"}, {"Host", "evil.example:80"}}, "[]", 403},
        {"foreign origin", "/api/GetSession", {{"Authorization", "Bearer rahasia-uji"}, {"Origin", "http://evil.example"}}, "[]", 403},
        // A check that compared only the start of Host, or only the name, would let these through.
        {"own address, other port", "/api/GetSession",
         {{"Authorization", "Bearer rahasia-uji"}, {"Host", "127.0.0.1:" + std::to_string(port_ + 1)}}, "[]", 403},
        {"own name, longer port", "/api/GetSession",
         {{"Authorization", "Bearer rahasia-uji"}, {"Host", "localhost:" + std::to_string(port_) + "0"}}, "[]", 403},
        {"look-alike name (DNS rebinding)", "/api/GetSession",
         {{"Authorization", "Bearer rahasia-uji"}, {"Host", "localhost.evil.example:" + std::to_string(port_)}}, "[]", 403},
        {"own origin, other port", "/api/GetSession",
         {{"Authorization", "Bearer rahasia-uji"}, {"Origin", "http://127.0.0.1:" + std::to_string(port_ + 1)}}, "[]", 403},
        {"unknown operation", "/api/TidakAda", auth(), "[]", 404},
        {"body not JSON", "/api/GetSetting", auth(), "{bukan json", 400},
        {"body not an array", "/api/GetSetting", auth(), R"({"k":"v"})", 400},
        {"argument of the wrong type", "/api/GetSetting", auth(), "[42]", 400},
        {"number where a boolean belongs", "/api/TestDBConfig", auth(), R"(["h",1,"u","p","d","ya"])", 400},
        {"text where a number belongs", "/api/SetPPNRate", auth(), R"(["sebelas"])", 400},
        // Whole numbers that do not fit their type are refused, not wrapped around.
        {"port past the int range", "/api/TestDBConfig", auth(), R"(["127.0.0.1",2147483648,"u","p","d",false])", 400},
        {"negative past the int range", "/api/TestDBConfig", auth(), R"(["127.0.0.1",-2147483649,"u","p","d",false])", 400},
        {"limit of 2^40", "/api/ListMutasi", auth(), R"(["","","",1099511627776])", 400},
        {"limit of 2^40 written as a fraction-free float", "/api/ListMutasi", auth(), R"(["","","",1.099511627776e12])", 400},
        {"quantity past 64 bits", "/api/PayAndPrint", auth(), R"([{"items":[{"kode":"A","qty":9223372036854775808}]}])", 400},
    };
    // One client serves every case, so a refusal must not leave the connection unusable for the
    // next request.
    auto c = client();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto r = c.Post(k.path, k.headers, k.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
        // json::parse throws on a non-JSON body, which fails the case as well.
        EXPECT_TRUE(json::parse(r->body).contains("error")) << r->body;
    }
    // Nested past any argument's depth: refused before it is parsed, whichever brackets nest.
    for (const std::string& open : {std::string("["), std::string("{\"a\":"), std::string("[{\"a\":")}) {
        std::string deep;
        while (deep.size() < 4'000'000) deep += open;
        auto r = c.Post("/api/GetSetting", auth(), deep, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
        EXPECT_EQ(json::parse(r->body).value("error", ""), "isi permintaan bersarang terlalu dalam");
    }
    // Brackets inside texts are not nesting.
    auto brackets = c.Post("/api/GetSetting", auth(), json::array({std::string(5000, '[')}).dump(), "application/json");
    ASSERT_TRUE(brackets);
    EXPECT_EQ(brackets->status, 200);
    // 8 MiB plus 10 spaces is just over the 8,388,608-byte body limit, so the answer is 413 before
    // any parsing.
    std::string huge(8 * 1024 * 1024 + 10, ' ');
    auto r = c.Post("/api/GetSession", auth(), huge, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);

    // Still serving after all of that.
    r = c.Post("/api/GetVersi", auth(), "[]", "application/json");
    ASSERT_TRUE(r);
    // Every refusal above left the server able to answer a normal call with the build's version.
    EXPECT_EQ(r->body, json({{"result", KEL_VERSION}}).dump());
}

TEST_F(Bridge, TokenInAddressBecomesACookie) {
    auto c = client();
    // The token in the query is traded for a cookie. The 303 sends the browser back to "/", so the
    // token leaves the address.
    auto r = c.Get("/?token=rahasia-uji");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 303);
    EXPECT_EQ(r->get_header_value("Location"), "/");
    const std::string cookie = r->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store") << "the answer carries the token";
    // Only name=value before the first ';' is sent back; the attributes after it are not part of a
    // Cookie header.
    const std::string pair = cookie.substr(0, cookie.find(';'));

    // The cookie counts only on a request that says it comes from the program's own page.
    const std::string own = "http://127.0.0.1:" + std::to_string(port_);
    struct Case {
        const char* name;
        httplib::Headers extra;
        int status;
    } cases[] = {
        {"cookie alone", {}, 403},
        {"own origin", {{"Origin", own}}, 200},
        {"same-origin fetch", {{"Sec-Fetch-Site", "same-origin"}}, 200},
        {"cross-site fetch", {{"Sec-Fetch-Site", "cross-site"}}, 403},
        {"same-site fetch (another port)", {{"Sec-Fetch-Site", "same-site"}}, 403},
        {"foreign origin", {{"Origin", "http://evil.example"}}, 403},
    };
    // The cookie is accepted only with the program's own Origin, or Sec-Fetch-Site same-origin.
    // Other origins, cross-site and same-site (which also covers another port) all get 403.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        httplib::Headers h = k.extra;
        h.emplace("Cookie", pair);
        auto call = c.Post("/api/GetVersi", h, "[]", "application/json");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->status, k.status) << call->body;
        // Downloads follow the same rule. When the cookie counts, the request reaches the file
        // lookup and the missing file gives 404; otherwise it gets the same refusal status.
        auto download = c.Get("/files/laporan/tidak-ada.pdf", h);
        ASSERT_TRUE(download);
        EXPECT_EQ(download->status, k.status == 200 ? 404 : k.status);
    }
    // The token itself needs no origin (a program calling the bridge, not a browser).
    auto bearer = c.Post("/api/GetVersi", auth(), "[]", "application/json");
    ASSERT_TRUE(bearer);
    EXPECT_EQ(bearer->status, 200);

    // An address with another token gets the page (which then says what to open), never the cookie.
    auto stale = c.Get("/?token=salah");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 401);
    EXPECT_FALSE(stale->has_header("Set-Cookie"));
    EXPECT_NE(stale->body.find("<html"), std::string::npos);
    // The page itself needs no token.
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<html"), std::string::npos);
}

TEST_F(Bridge, ReportDownloadsStayInTheReportFolder) {
    namespace fs = std::filesystem;
    // One file is made inside the report folder and one in the data directory above it. The outer
    // file's content must never appear in any answer.
    fs::create_directories(dir_->path() / "laporan");
    { std::ofstream(dir_->path() / "laporan" / "Laporan_Penjualan.pdf") << "%PDF-1.4"; }
    { std::ofstream(dir_->path() / "rahasia.txt") << "jangan"; }
    auto c = client();
    auto ok = c.Get("/files/laporan/Laporan_Penjualan.pdf", auth());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "%PDF-1.4");
    // These are ".." before an encoded slash, a fully percent-encoded "../", and a bare ".."
    // naming the folder's parent. Each must be refused without leaking the outer file.
    for (const char* p : {"/files/laporan/..%2Frahasia.txt", "/files/laporan/%2E%2E%2Frahasia.txt", "/files/laporan/.."}) {
        auto r = c.Get(p, auth());
        ASSERT_TRUE(r) << p;
        EXPECT_NE(r->status, 200) << p;
        EXPECT_EQ(r->body.find("jangan"), std::string::npos) << p;
    }
    // A file that downloads with the token is refused 401 without it.
    EXPECT_EQ(c.Get("/files/laporan/Laporan_Penjualan.pdf")->status, 401);
}

// Every operation of the table, called over the HTTP bridge with no arguments (each takes its
// defaults; BukaFile gets a path outside the report folder) on an App whose database could not be opened at start: each answers the start-up error
// unchanged, but for those that need no database or answer without one, whose answers are listed.
TEST(EveryOperation, WithoutADatabaseAnswersTheStartUpErrorUnchanged) {
    namespace fs = std::filesystem;
    // The App's start-up failed to open the database, and the message it stored is the answer most
    // operations must repeat unchanged.
    test::AppOn a(test::AppOn::Unreachable);
    ASSERT_TRUE(a.app->lastError());
    const std::string startError = a.app->lastError()->msg;
#ifdef _WIN32
    // The test opener replaces the desktop's, so BukaFolderLaporan can succeed without opening a
    // window.
    platform::setOpenerForTest(KEL_TEST_OPENER_EXE);  // BukaFolderLaporan starts the desktop's opener
#else
    platform::setOpenerForTest("true");  // BukaFolderLaporan starts the desktop's opener
#endif
    // This bridge has its own token and a free port, separate from the suite's server.
    HttpBridge bridge(*a.app, ServeOptions{0, "uji"});
    auto port = bridge.bind();
    ASSERT_TRUE(port) << port.error().msg;
    std::thread serving([&] { bridge.listen(); });
    httplib::Client client("127.0.0.1", *port);
    client.set_read_timeout(30, 0);
    // Every call must get 200, since an operation's failure is in the body. Parsing has exceptions
    // off, so a non-JSON body yields a value that matches no expected answer instead of throwing.
    auto post = [&](const std::string& op, const json& args) {
        auto r = client.Post("/api/" + op, httplib::Headers{{"Authorization", "Bearer uji"}}, args.dump(),
                             "application/json");
        EXPECT_TRUE(r && r->status == 200) << op << (r ? " " + r->body : "");
        return r ? json::parse(r->body, nullptr, false) : json();
    };

    const json noRows = json{{"result", json::array()}};
    const std::map<std::string, json> answers = {
        {"GetSession", {{"result", {{"namaToko", "KELANTRA"}, {"kasir", "Sari"}, {"shift", "Pagi"}, {"ppnRate", 0.11},
                                    {"logoToko", ""}, {"versi", KEL_VERSION}}}}},
        {"GetVersi", {{"result", KEL_VERSION}}},
        {"GetSetting", {{"result", ""}}},
        {"PilihLogo", {{"error", "tidak ada file dipilih"}}},
        // The page's save checks come first: the empty record fails them.
        {"SavePelanggan", {{"error", "kode & nama pelanggan wajib diisi"}}},
        {"SaveSupplier", {{"error", "kode & nama supplier wajib diisi"}}},
        {"SaveUser", {{"error", "username & nama wajib diisi"}}},
        {"UnggahLogo", {{"error", "file logo harus gambar PNG atau JPG"}}},
        {"ListBackups", noRows},
        {"RestoreDB", {{"error", "hanya backup .sql milik aplikasi yang boleh di-restore"}}},
        {"ListFileLaporan", noRows},
        {"BukaFile", {{"error", "file di luar folder laporan tidak boleh dibuka"}}},
        {"BukaFolderLaporan", {{"result", nullptr}}},
        {"GetStatusSinkron", {{"result", toJSON(StatusSinkron{.Serial = serialSinkron()})}}},
        {"SinkronkanSekarang", {{"result", json::array({toJSON(StatusSinkron{}), "Database tidak bisa dibuka."})}}},
#ifdef _WIN32
        {"JenisAntreanPrinter", {{"result", "windows"}}},
#else
        {"JenisAntreanPrinter", {{"result", "cups"}}},
#endif
        // The printer's state names why it cannot tell more.
        {"StatusPrinter", {{"result", {{"nama", "EPSON TM-T82"}, {"sambungan", ""}, {"terpasang", false}, {"siap", false}, {"pesan", startError}}}}},
    };
    // These answer from the configuration, or try a connection of their own; the last two change
    // the App's configuration and run after all the others.
    // DaftarPrinterCups asks the machine's print system (CUPS, the Windows spooler), not the
    // database; GetKeadaanServer answers from the program's own state.
    const std::set<std::string> own = {"GetConfig", "GetDBInfo", "TestDBConfig", "ReconnectDatabase", "SaveDBConfig",
                                       "DaftarPrinterCups", "GetKeadaanServer"};
    // This connection target is on loopback port 1, so TestDBConfig and SaveDBConfig fail with
    // errors of their own.
    const json target = json::array({"127.0.0.1", 1, "root", "", "tidak_ada", false});

    // Any operation not in own and missing from answers must answer exactly {"error": startError}.
    // A new operation that does something else without a database fails here until it is listed.
    for (const auto& op : operations().names()) {
        if (own.count(op)) continue;
        SCOPED_TRACE(op);
        // BukaFile gets a path outside the report folder, so it must refuse rather than open it.
        const json body = post(op, op == "BukaFile" ? json::array({"/etc/passwd"}) : json::array());
        auto it = answers.find(op);
        const json want = it != answers.end() ? it->second : json{{"error", startError}};
        EXPECT_EQ(body, want);
    }
    // The config path is under this App's temporary directory.
    EXPECT_EQ(post("GetConfig", json::array())["result"]["path"], (a.dir.path() / "config.json").string());
    EXPECT_EQ(post("GetDBInfo", json::array())["result"]["serverVer"], "tidak terhubung");
    const json tried = post("TestDBConfig", target);
    // The error must differ from the start-up one, showing TestDBConfig tried the given target
    // itself.
    EXPECT_TRUE(tried.contains("error") && tried["error"] != startError) << tried.dump();
    // ReconnectDatabase changes the App's configuration, so it runs after the loop.
    EXPECT_EQ(post("ReconnectDatabase", json::array()), json({{"result", false}}));
    // SaveDBConfig keeps the new config but reports that the new database failed. Only the fixed
    // prefix is compared, because the rest depends on the connection error.
    const std::string saved = post("SaveDBConfig", target).value("error", "");
    EXPECT_EQ(saved.rfind("config disimpan, tapi database baru tidak bisa dibuka: ", 0), 0u) << saved;

    // No failed export left a file behind.
    const fs::path reports = a.dir.path() / "laporan";
    // A missing folder or an empty one both pass, since failed exports may never create it.
    EXPECT_TRUE(!fs::exists(reports) || fs::is_empty(reports));
    // Serving is stopped and joined before waiting for openers, so no request can start another
    // one meanwhile.
    bridge.stop();
    serving.join();
    platform::waitOpenersForTest();
    platform::setOpenerForTest("");
}

TEST_F(Bridge, StalledClientsDoNotHoldUpThePage) {
    // The Host header names the server's own address and port, so the host check lets these
    // requests reach the body or token stage.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    // Three kinds, each more than there are workers: heads that promise a body that never comes
    // (with the token and without), and connections that send nothing at all.
    const std::vector<std::string> openings = {
        "POST /api/GetVersi HTTP/1.1\r\n" + host + "Authorization: Bearer rahasia-uji\r\nContent-Length: 100\r\n\r\n",
        "POST /api/GetVersi HTTP/1.1\r\n" + host + "Content-Length: 100\r\n\r\n",
        "",
    };
    std::vector<std::unique_ptr<RawConn>> hanging;
    // 32 rounds of three openings make 96 connections, and index i holds opening i % 3.
    for (int i = 0; i < 32; ++i)
        for (const auto& opening : openings) {
            hanging.push_back(std::make_unique<RawConn>(port_));
            ASSERT_TRUE(hanging.back()->connected());
            if (!opening.empty()) {
                ASSERT_TRUE(hanging.back()->send(opening));
            }
        }

    // A proper call is answered while all of them hang on.
    auto c = client();
    // This call must be answered while all 96 connections are still open and waiting.
    auto r = c.Post("/api/GetVersi", auth(), "[]", "application/json");
    ASSERT_TRUE(r) << "no answer while idle connections were open";
    EXPECT_EQ(r->body, R"({"result":"1.0.0"})");

    // And the server ends every one of them itself: the missing body with 408, the call without
    // a token with 401 at once, the silent connection by closing it.
    for (size_t i = 0; i < hanging.size(); ++i) {
        SCOPED_TRACE(i);
        // Each connection gets up to 20 seconds, and closedByServer must show the server closed it
        // rather than the wait running out.
        const std::string answer = hanging[i]->readUntilClosed(20s);
        EXPECT_TRUE(hanging[i]->closedByServer());
        const int want[] = {408, 401, 0};
        EXPECT_EQ(statusOf(answer), want[i % 3]) << answer;
    }
}

TEST_F(Bridge, TricklingRequestIsCutOff) {
    RawConn slow(port_);
    ASSERT_TRUE(slow.connected());
    // A complete, valid request with a two-byte body, which would be answered if it arrived at
    // once.
    const std::string req = "POST /api/GetVersi HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                            "\r\nAuthorization: Bearer rahasia-uji\r\nContent-Length: 2\r\n\r\n[]";
    // One byte every 200 ms: the whole request would take about half a minute.
    std::string answer;
    size_t sent = 0;
    // One byte is sent, then the loop waits up to 200 ms for output. It stops at the end of the
    // request, when the server closes, or when a send fails.
    for (; sent < req.size() && !slow.closedByServer(); ++sent) {
        if (!slow.send(req.substr(sent, 1))) break;
        answer += slow.readUntilClosed(200ms);
    }
    // The server must cut the connection off before the last byte arrives.
    EXPECT_LT(sent, req.size()) << "the server waited for the whole trickle";
    // Everything read along the way is joined, and it must begin with a 408 status line.
    EXPECT_EQ(statusOf(answer), 408) << answer;
}

TEST_F(Bridge, RefusesMalformedHeadsWithoutWaitingForTheBody) {
    // Connection: close makes the server end the connection after answering, so readUntilClosed
    // returns at once instead of waiting out its limit.
    const std::string head = "Host: 127.0.0.1:" + std::to_string(port_) +
                             "\r\nAuthorization: Bearer rahasia-uji\r\nConnection: close\r\n";
    // The head has no closing blank line; each case adds its own header lines and the final blank
    // line.
    const std::string post = "POST /api/GetVersi HTTP/1.1\r\n" + head;
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"negative length", post + "Content-Length: -1\r\n\r\n", 400},
        {"length with a sign", post + "Content-Length: +5\r\n\r\n", 400},
        {"length not a number", post + "Content-Length: 12abc\r\n\r\n", 400},
        {"length in exponent form", post + "Content-Length: 1e3\r\n\r\n", 400},
        {"absurd length", post + "Content-Length: 99999999999999999999999999\r\n\r\n", 413},
        {"length over the limit", post + "Content-Length: 8388609\r\n\r\n", 413},
        {"two lengths", post + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n", 400},
        {"chunked body", post + "Transfer-Encoding: chunked\r\n\r\n", 400},
        {"no version", "POST /api/GetVersi\r\n" + head + "\r\n", 400},
        {"unknown version", "POST /api/GetVersi HTTP/2.0\r\n" + head + "\r\n", 400},
        {"folded header line", post + " lanjutan\r\n\r\n", 400},
        {"control byte in a header", post + "X-Catatan: a\x01b\r\n\r\n", 400},
        {"two Host headers", post + "Host: localhost:1\r\n\r\n", 400},
        {"head over its limit", post + "X-Isi: " + std::string(20000, 'a') + "\r\n\r\n", 431},
        {"other method", "DELETE /api/GetVersi HTTP/1.1\r\n" + head + "\r\n", 405},
        {"unknown path", "GET /etc/passwd HTTP/1.1\r\n" + head + "\r\n", 404},
        {"broken escape", "GET /files/laporan/%zz.pdf HTTP/1.1\r\n" + head + "\r\n", 400},
        {"escaped NUL", "GET /files/laporan/a%00.pdf HTTP/1.1\r\n" + head + "\r\n", 400},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case uses a fresh connection, so a refused head cannot affect the next case.
        RawConn conn(port_);
        ASSERT_TRUE(conn.connected());
        ASSERT_TRUE(conn.send(k.request));
        // Well inside the time a slow request is given, so a late 408 cannot pass for the answer.
        const std::string answer = conn.readUntilClosed(3s);
        EXPECT_EQ(statusOf(answer), k.status) << answer;
        // Even refusals made while parsing the head carry a JSON error body.
        EXPECT_NE(answer.find(R"({"error":)"), std::string::npos) << answer;
    }
}

TEST_F(Bridge, EveryAnswerForbidsSniffingAndFraming) {
    auto c = client();
    // The four requests are a page, a successful operation, a refusal without the token, and an
    // unknown path. The lambdas capture the client by reference and run only inside the loop
    // below, while it still exists.
    const std::vector<std::pair<const char*, std::function<httplib::Result()>>> requests = {
        {"page", [&] { return c.Get("/"); }},
        {"operation", [&] { return c.Post("/api/GetVersi", auth(), "[]", "application/json"); }},
        {"refusal", [&] { return c.Post("/api/GetVersi", "[]", "application/json"); }},
        {"unknown path", [&] { return c.Get("/tidak-ada"); }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        auto r = request();
        ASSERT_TRUE(r);
        // Each kind of answer must forbid content-type sniffing and, through its
        // Content-Security-Policy, embedding in any frame.
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_NE(r->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
    }
}

}  // namespace
}  // namespace kel
