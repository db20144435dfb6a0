#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app/operations.hpp"
#include "shell/http_server.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

// One serving program for the suite: a real App on a private database behind the HTTP bridge.
class Bridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        env_ = new test::EnvGuard();
        env_->set("KASIR_DATA_DIR", dir_->str());
        cfg_ = test::freshConfig("bridge");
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
    EXPECT_EQ(r->body, R"({"result":"1.0.0"})");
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

}  // namespace
}  // namespace kel
