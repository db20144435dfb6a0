// The desktop window's message handling: a real App on a private database answers the page's
// messages with the same bodies the HTTP bridge sends, and refuses malformed messages in words.
#include <gtest/gtest.h>

#include "shell/desktop_bridge.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

// One App on one private database serves every test in the suite, so settings written by one test,
// such as the cashier name, stay visible to the tests after it.
class DesktopBridge : public ::testing::Test {
protected:
    // The data directory variable is set and the config saved before the App is constructed,
    // because the App takes no arguments and this is how it finds the private database.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        env_ = new test::EnvGuard();
        env_->set("KASIR_DATA_DIR", dir_->str());
        cfg_ = test::copiedConfig("deskbridge");
        ASSERT_TRUE(SaveConfig(cfg_));
        app_ = new App();
        ASSERT_TRUE(app_->db()) << app_->db().error().msg;
        // The shop name that the session answers are checked against below.
        ASSERT_TRUE(app_->SetSetting("nama_toko", "TOKO JEMBATAN"));
    }
    // Runs in reverse order of setup: the App is deleted before its database is dropped, and the
    // environment is restored before the directory is removed.
    static void TearDownTestSuite() {
        delete app_;
        test::dropDatabase(cfg_.DB.Database);
        delete env_;
        delete dir_;
    }
    // Parses the bridge's text answer as JSON; when op is given, it receives the operation name
    // the bridge reports for the message.
    static json ask(const std::string& text, std::string* op = nullptr) {
        return json::parse(answerPageMessage(*app_, text, op));
    }
    // Raw pointers with static inline storage outlive each test; only the suite hooks create and
    // delete them.
    static inline test::TempDir* dir_ = nullptr;
    static inline test::EnvGuard* env_ = nullptr;
    static inline Config cfg_;
    static inline App* app_ = nullptr;
};

TEST_F(DesktopBridge, AnswersOperationsWithTheirResult) {
    std::string op;
    json s = ask(R"({"op":"GetSession","args":[]})", &op);
    EXPECT_EQ(op, "GetSession");
    ASSERT_TRUE(s.contains("result")) << s.dump();
    EXPECT_EQ(s["result"]["namaToko"], "TOKO JEMBATAN");
    EXPECT_EQ(s["result"]["versi"], KEL_VERSION);

    // Missing or null arguments mean none.
    EXPECT_EQ(ask(R"({"op":"GetSession"})")["result"]["namaToko"], "TOKO JEMBATAN");
    EXPECT_EQ(ask(R"({"op":"GetSession","args":null})")["result"]["namaToko"], "TOKO JEMBATAN");
    // A successful answer is an object holding only "result", here the setting's value.
    EXPECT_EQ(ask(R"({"op":"GetSetting","args":["nama_toko"]})"), json({{"result", "TOKO JEMBATAN"}}));

    // A write through the bridge is seen by the next read.
    EXPECT_EQ(ask(R"({"op":"SetSetting","args":["kasir","Budi"]})"), json({{"result", nullptr}}));
    EXPECT_EQ(ask(R"({"op":"GetSetting","args":["kasir"]})"), json({{"result", "Budi"}}));
}

// A failing operation answers with an object holding only "error", carrying the operation's own
// message.
TEST_F(DesktopBridge, OperationErrorsTravelUnchanged) {
    // No window context in this test: the logo picker answers as a cancelled dialog.
    EXPECT_EQ(ask(R"({"op":"PilihLogo","args":[]})"), json({{"error", "tidak ada file dipilih"}}));
}

TEST_F(DesktopBridge, MalformedMessagesAreRefusedInWords) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Missing or null args mean no arguments, but any other non-array args is refused. Text that
    // does not parse, including the empty string, gets a different answer from valid JSON that is
    // not an object with a string op.
    const Case cases[] = {
        {"not json", "pesan ke aplikasi bukan JSON yang sah"},
        {"", "pesan ke aplikasi bukan JSON yang sah"},
        {"[]", "pesan ke aplikasi tidak sah"},
        {R"({"args":[]})", "pesan ke aplikasi tidak sah"},
        {R"({"op":5})", "pesan ke aplikasi tidak sah"},
        {R"({"op":"GetSession","args":{}})", "argumen harus berupa array JSON"},
        {R"({"op":"GetSession","args":"x"})", "argumen harus berupa array JSON"},
        {R"({"op":"TidakAda","args":[]})", "operasi tidak dikenal: TidakAda"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ask(c.text), json({{"error", c.error}}));
    }
}

// Only a non-empty error and no result are checked here; the wording of a type error is not
// pinned.
TEST_F(DesktopBridge, ArgumentsOfTheWrongTypeAreRefused) {
    json r = ask(R"({"op":"GetSetting","args":[42]})");
    ASSERT_TRUE(r.contains("error")) << r.dump();
    EXPECT_FALSE(r["error"].get<std::string>().empty());
    EXPECT_FALSE(r.contains("result"));
}

TEST(DesktopNavigation, OnlyTheOwnPageIsShownAndHeard) {
    struct Case {
        const char* uri;
        bool userGesture;
        Navigation want;
        bool heard;  // its messages are answered
    };
    // The host must be exactly "app": "app.evil.example" is refused. Web addresses go to the
    // system browser only on a user gesture and are refused otherwise.
    const Case cases[] = {
        {"kelantra://app/index.html", false, Navigation::Load, true},
        {"kelantra://app/index.html#/produk", true, Navigation::Load, true},
        {"about:blank", false, Navigation::Load, false},
        {"about:srcdoc", false, Navigation::Load, false},
        {"https://example.com/", true, Navigation::SystemBrowser, false},
        {"http://127.0.0.1:7788/", true, Navigation::SystemBrowser, false},
        {"https://example.com/", false, Navigation::Refuse, false},  // script, not the user
        {"kelantra://app.evil.example/index.html", false, Navigation::Refuse, false},
        {"kelantra://evil/app/", true, Navigation::Refuse, false},
        {"file:///etc/passwd", true, Navigation::Refuse, false},
        {"data:text/html,<script>1</script>", true, Navigation::Refuse, false},
        {"javascript:alert(1)", true, Navigation::Refuse, false},
        {"blob:kelantra://app/0f1e", false, Navigation::Refuse, false},
        {"ftp://example.com/", true, Navigation::Refuse, false},
        {"", false, Navigation::Refuse, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.uri);
        EXPECT_EQ(navigationFor(k.uri, k.userGesture), k.want);
        // Being heard does not follow from loading: about:blank loads, yet its messages are not
        // answered.
        EXPECT_EQ(isOwnPageAddress(k.uri), k.heard);
    }
}

}  // namespace
}  // namespace kel
