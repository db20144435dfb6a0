#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/operations.hpp"
#include "platform/open.hpp"
#include "shell/http_server.hpp"
#include "support/app_env.hpp"
#include "support/test_db.hpp"
#include "sync/sync.hpp"

namespace kel {
namespace {

// One serving program for the suite: a real App on a private database behind the HTTP bridge.
class Bridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        env_ = new test::EnvGuard();
        env_->set("KASIR_DATA_DIR", dir_->str());
        cfg_ = test::copiedConfig("bridge");
        EXPECT_TRUE(SaveConfig(cfg_));
        app_ = new App();
        bridge_ = new HttpBridge(*app_, ServeOptions{0, "rahasia-uji"});
        auto port = bridge_->bind();
        ASSERT_TRUE(port) << port.error().msg;
        port_ = *port;
        app_->startup(nullptr);
        thread_ = new std::thread([] { bridge_->listen(); });
    }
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
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(10, 0);
        return c;
    }
    static httplib::Headers auth(const std::string& token = "rahasia-uji") {
        return {{"Authorization", "Bearer " + token}};
    }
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
    auto r = c.Post("/api/GetSession", auth(), "", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    auto body = json::parse(r->body);
    EXPECT_EQ(body["result"]["namaToko"], "KELANTRA");

    r = c.Post("/api/SetSetting", auth(), R"(["alamat","Jl. Melati 3"])", "application/json");
    ASSERT_TRUE(r);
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
    const std::vector<Case> cases = {
        {"no token", "/api/GetSession", {}, "[]", 401},
        {"wrong token", "/api/GetSession", auth("salah"), "[]", 401},
        {"foreign host", "/api/GetSession", {{"Authorization", "Bearer rahasia-uji"}, {"Host", "evil.example:80"}}, "[]", 403},
        {"foreign origin", "/api/GetSession", {{"Authorization", "Bearer rahasia-uji"}, {"Origin", "http://evil.example"}}, "[]", 403},
        {"unknown operation", "/api/TidakAda", auth(), "[]", 404},
        {"body not JSON", "/api/GetSetting", auth(), "{bukan json", 400},
        {"body not an array", "/api/GetSetting", auth(), R"({"k":"v"})", 400},
        {"argument of the wrong type", "/api/GetSetting", auth(), "[42]", 400},
        {"number where a boolean belongs", "/api/TestDBConfig", auth(), R"(["h",1,"u","p","d","ya"])", 400},
        {"text where a number belongs", "/api/SetPPNRate", auth(), R"(["sebelas"])", 400},
    };
    auto c = client();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto r = c.Post(k.path, k.headers, k.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
        EXPECT_TRUE(json::parse(r->body).contains("error")) << r->body;
    }
    std::string huge(8 * 1024 * 1024 + 10, ' ');
    auto r = c.Post("/api/GetSession", auth(), huge, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);

    // Still serving after all of that.
    r = c.Post("/api/GetVersi", auth(), "[]", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, json({{"result", KEL_VERSION}}).dump());
}

TEST_F(Bridge, TokenInAddressBecomesACookie) {
    auto c = client();
    auto r = c.Get("/?token=rahasia-uji");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 303);
    EXPECT_EQ(r->get_header_value("Location"), "/");
    const std::string cookie = r->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    const std::string pair = cookie.substr(0, cookie.find(';'));

    auto call = c.Post("/api/GetVersi", httplib::Headers{{"Cookie", pair}}, "[]", "application/json");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 200);

    // An address with another token gets the page (which then says what to open), never the cookie.
    auto stale = c.Get("/?token=salah");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 401);
    EXPECT_FALSE(stale->has_header("Set-Cookie"));
    EXPECT_NE(stale->body.find("<html"), std::string::npos);
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<html"), std::string::npos);
}

TEST_F(Bridge, ReportDownloadsStayInTheReportFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_->path() / "laporan");
    { std::ofstream(dir_->path() / "laporan" / "Laporan_Penjualan.pdf") << "%PDF-1.4"; }
    { std::ofstream(dir_->path() / "rahasia.txt") << "jangan"; }
    auto c = client();
    auto ok = c.Get("/files/laporan/Laporan_Penjualan.pdf", auth());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "%PDF-1.4");
    for (const char* p : {"/files/laporan/..%2Frahasia.txt", "/files/laporan/%2E%2E%2Frahasia.txt", "/files/laporan/.."}) {
        auto r = c.Get(p, auth());
        ASSERT_TRUE(r) << p;
        EXPECT_NE(r->status, 200) << p;
        EXPECT_EQ(r->body.find("jangan"), std::string::npos) << p;
    }
    EXPECT_EQ(c.Get("/files/laporan/Laporan_Penjualan.pdf")->status, 401);
}

// Every operation of the table, called over the HTTP bridge with no arguments (each takes its
// defaults; BukaFile gets a path outside the report folder) on an App whose database could not be opened at start: each answers the start-up error
// unchanged, but for those that need no database or answer without one, whose answers are listed.
TEST(EveryOperation, WithoutADatabaseAnswersTheStartUpErrorUnchanged) {
    namespace fs = std::filesystem;
    test::AppOn a(test::AppOn::Unreachable);
    ASSERT_TRUE(a.app->lastError());
    const std::string startError = a.app->lastError()->msg;
    platform::setOpenerForTest("true");  // BukaFolderLaporan starts the desktop's opener
    HttpBridge bridge(*a.app, ServeOptions{0, "uji"});
    auto port = bridge.bind();
    ASSERT_TRUE(port) << port.error().msg;
    std::thread serving([&] { bridge.listen(); });
    httplib::Client client("127.0.0.1", *port);
    client.set_read_timeout(30, 0);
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
        {"ListPelanggan", noRows},
        {"ListLevelHarga", noRows},
        {"ListHargaLevel", noRows},
        {"ListLevelPelanggan", noRows},
        {"ListPromosi", noRows},
        {"GetAturanPoin", {{"result", {{"id", 0}, {"rupiahPerPoin", 0.0}, {"poinPerRupiah", 0.0}, {"aktif", 0}}}}},
        // The page's save checks come first: the empty record fails them.
        {"SavePelanggan", {{"error", "kode & nama pelanggan wajib diisi"}}},
        {"SaveSupplier", {{"error", "kode & nama supplier wajib diisi"}}},
        {"SaveUser", {{"error", "username & nama wajib diisi"}}},
        {"AntrekanTransaksi", {{"result", nullptr}}},
        {"ListBackups", noRows},
        {"RestoreDB", {{"error", "hanya backup .sql milik aplikasi yang boleh di-restore"}}},
        {"ListFileLaporan", noRows},
        {"BukaFile", {{"error", "file di luar folder laporan tidak boleh dibuka"}}},
        {"BukaFolderLaporan", {{"result", nullptr}}},
        {"GetStatusSinkron", {{"result", toJSON(StatusSinkron{.Serial = serialSinkron()})}}},
        {"SinkronkanSekarang", {{"result", json::array({toJSON(StatusSinkron{}), "Database tidak bisa dibuka."})}}},
    };
    // These answer from the configuration, or try a connection of their own; the last two change
    // the App's configuration and run after all the others.
    const std::set<std::string> own = {"GetConfig", "GetDBInfo", "TestDBConfig", "ReconnectDatabase", "SaveDBConfig"};
    const json target = json::array({"127.0.0.1", 1, "root", "", "tidak_ada", false});

    for (const auto& op : operations().names()) {
        if (own.count(op)) continue;
        SCOPED_TRACE(op);
        const json body = post(op, op == "BukaFile" ? json::array({"/etc/passwd"}) : json::array());
        auto it = answers.find(op);
        const json want = it != answers.end() ? it->second : json{{"error", startError}};
        EXPECT_EQ(body, want);
    }
    EXPECT_EQ(post("GetConfig", json::array())["result"]["path"], (a.dir.path() / "config.json").string());
    EXPECT_EQ(post("GetDBInfo", json::array())["result"]["serverVer"], "tidak terhubung");
    const json tried = post("TestDBConfig", target);
    EXPECT_TRUE(tried.contains("error") && tried["error"] != startError) << tried.dump();
    EXPECT_EQ(post("ReconnectDatabase", json::array()), json({{"result", false}}));
    const std::string saved = post("SaveDBConfig", target).value("error", "");
    EXPECT_EQ(saved.rfind("config disimpan, tapi database baru tidak bisa dibuka: ", 0), 0u) << saved;

    // No failed export left a file behind.
    const fs::path reports = a.dir.path() / "laporan";
    EXPECT_TRUE(!fs::exists(reports) || fs::is_empty(reports));
    bridge.stop();
    serving.join();
    platform::waitOpenersForTest();
    platform::setOpenerForTest("");
}

}  // namespace
}  // namespace kel
