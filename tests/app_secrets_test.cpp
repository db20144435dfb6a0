// Secrets the program keeps: the sync server's key never reaches the page in any spelling of its
// setting, and the database password never reaches a server it does not belong to, nor any server
// in clear.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#else
#include <openssl/sha.h>
#endif

#include "app/app.hpp"
#include "support/hostile_mysql.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

// An App on a fresh database, its config.json in a folder of its own.
struct SecretEnv {
    test::TempDir dir;
    test::EnvGuard env;
    Config cfg;
    explicit SecretEnv(const std::string& prefix, const std::string& password = "") {
        for (const char* v : {"KASIR_DB_HOST", "KASIR_DB_PORT", "KASIR_DB_USER", "KASIR_DB_PASSWORD", "KASIR_DB_NAME",
                              "KASIR_DB_CHARSET"})
            env.set(v, std::nullopt);
        env.set("KASIR_DATA_DIR", dir.str());
        cfg = test::copiedConfig(prefix);
        cfg.DB.Password = password;
        EXPECT_TRUE(SaveConfig(cfg));
    }
    ~SecretEnv() { test::dropDatabase(cfg.DB.Database); }
};

// The settings table finds the key's row in every one of these spellings; none of them reads the
// key itself, and the mask sent back under any of them keeps the stored key.
TEST(SecretSettings, NoSpellingOfTheSyncKeyReadsIt) {
    SecretEnv e("rahasia");
    App app;
    auto st = app.db();
    ASSERT_TRUE(st) << st.error().msg;
    const std::string key = "kunci-sinkron-RAHASIA";
    ASSERT_TRUE(app.SetSetting("sync_token", key));

    const char* spellings[] = {
        "sync_token", "SYNC_TOKEN", "Sync_Token", "sync_tokén", "SYNC_TOKÉN", "ｓｙｎｃ_ｔｏｋｅｎ", "ＳＹＮＣ＿ＴＯＫＥＮ",
    };
    for (const char* k : spellings) {
        SCOPED_TRACE(k);
        ASSERT_EQ((*st)->Setting(k), key) << "the table takes this spelling for the key's row";
        EXPECT_EQ(app.GetSetting(k), "••••••");
        ASSERT_TRUE(app.SetSetting(k, "••••••"));
        EXPECT_EQ((*st)->Setting("sync_token"), key);
    }
    // Without a key, the page learns that none is set.
    ASSERT_TRUE(app.SetSetting("SYNC_TOKEN", ""));
    for (const char* k : spellings) EXPECT_EQ(app.GetSetting(k), "") << k;
    // Other settings answer their values, whatever they hold.
    ASSERT_TRUE(app.SetSetting("Alamat", "••••••"));
    EXPECT_EQ(app.GetSetting("alamat"), "••••••");
    EXPECT_EQ(app.GetSetting("NAMA_TOKO"), "KELANTRA");
}

// What mysql_native_password sends for a password and a salt: SHA1(pw) XOR SHA1(salt, SHA1(SHA1(pw))).
constexpr size_t kSha1Size = 20;
void sha1(const unsigned char* data, size_t n, unsigned char* out) {
#ifdef _WIN32
    BCRYPT_ALG_HANDLE alg = nullptr;
    ASSERT_EQ(::BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA1_ALGORITHM, nullptr, 0), 0);
    EXPECT_EQ(::BCryptHash(alg, nullptr, 0, const_cast<PUCHAR>(data), static_cast<ULONG>(n), out, kSha1Size), 0);
    ::BCryptCloseAlgorithmProvider(alg, 0);
#else
    ::SHA1(data, n, out);
#endif
}
std::string nativeScramble(const std::string& pw, const std::string& salt) {
    unsigned char h1[kSha1Size], h2[kSha1Size], h3[kSha1Size];
    sha1(reinterpret_cast<const unsigned char*>(pw.data()), pw.size(), h1);
    sha1(h1, sizeof h1, h2);
    std::string salted = salt + std::string(reinterpret_cast<char*>(h2), sizeof h2);
    sha1(reinterpret_cast<const unsigned char*>(salted.data()), salted.size(), h3);
    std::string out(kSha1Size, '\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(h1[i] ^ h3[i]);
    return out;
}

// TestDBConfig and SaveDBConfig with the password left empty: the stored one goes only to the
// stored host, port and account. The stored server here is a stand-in that records the login, so
// what each test sends can be seen (as the scramble of the stored password).
TEST(SecretPassword, StoredPasswordStaysWithItsServer) {
    const std::string stored = "kata-sandi-TERSIMPAN";
    SecretEnv e("sandi");
    test::HostileMySQL home(test::HostileMySQL::Asks::NativePassword), other(test::HostileMySQL::Asks::NativePassword);
    ASSERT_GT(home.port(), 0);
    ASSERT_GT(other.port(), 0);
    Config c = e.cfg;
    c.DB.Port = home.port();
    c.DB.User = "kasir";
    c.DB.Password = stored;
    ASSERT_TRUE(SaveConfig(c));
    std::unique_ptr<App> app;
    {
        test::StdoutCapture quiet;  // the start-up's "[FATAL] database:" line
        app = std::make_unique<App>();
    }
    const std::string scramble = nativeScramble(stored, test::HostileMySQL::kSalt);

    struct Case {
        std::string host;
        int port;
        std::string user;
        bool storedGoes;
    } cases[] = {
        {"127.0.0.1", home.port(), "kasir", true},  // the server and account it belongs to
        {"127.0.0.1", home.port(), "kasir_lain", false},
        {"127.0.0.1", other.port(), "kasir", false},
        {"localhost", home.port(), "kasir", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.host + ":" + std::to_string(k.port) + " " + k.user);
        const size_t homeBefore = home.received().size(), otherBefore = other.received().size();
        EXPECT_FALSE(app->TestDBConfig(k.host, k.port, k.user, "", c.DB.Database, false));
        const std::string sent = home.received().substr(homeBefore) + other.received().substr(otherBefore);
        ASSERT_FALSE(sent.empty()) << "the test reached a server";
        EXPECT_EQ(sent.find(scramble) != std::string::npos, k.storedGoes);
    }

    // Saved for another port without a new password: the stored one is not carried over.
    (void)app->SaveDBConfig("127.0.0.1", other.port(), "kasir", "", c.DB.Database, false);
    EXPECT_EQ(LoadConfig().first.DB.Password, "");
}

TEST(SecretPassword, SameServerAndAccountKeepTheStoredPassword) {
    SecretEnv e("sandisama");
    const std::string account = fmt::format("sandi_{}", ::getpid());
    auto root = test::serverPool();
    (void)root->execText(fmt::format("DROP USER IF EXISTS '{}'@'127.0.0.1'", account));
    ASSERT_TRUE(root->execText(fmt::format("CREATE USER '{}'@'127.0.0.1' IDENTIFIED BY 'benar-sekali'", account)));
    ASSERT_TRUE(root->execText(fmt::format("GRANT ALL PRIVILEGES ON `{}`.* TO '{}'@'127.0.0.1'", e.cfg.DB.Database, account)));
    Config c = e.cfg;
    c.DB.User = account;
    c.DB.Password = "benar-sekali";
    ASSERT_TRUE(SaveConfig(c));
    App app;
    ASSERT_TRUE(app.db());
    auto v = app.TestDBConfig("127.0.0.1", c.DB.Port, account, "", c.DB.Database, false);
    EXPECT_TRUE(v) << v.error().msg;
    ASSERT_TRUE(app.SaveDBConfig("127.0.0.1", c.DB.Port, account, "", c.DB.Database, false));
    EXPECT_EQ(LoadConfig().first.DB.Password, "benar-sekali");
    app.shutdown();
    (void)root->execText(fmt::format("DROP USER IF EXISTS '{}'@'127.0.0.1'", account));
}

// A server that asks for the password in clear (at once, by switching to the clear-text plugin,
// or through caching_sha2_password's full authentication without TLS) never gets it, from a test
// of new settings or from any connection of the program.
TEST(SecretPassword, NoServerGetsThePasswordInClear) {
    SecretEnv e("jelas");
    App app;
    const std::string given = "sandi-BARU-diketik";
    for (auto asks : {test::HostileMySQL::Asks::ClearText, test::HostileMySQL::Asks::SwitchToClearText,
                      test::HostileMySQL::Asks::CachingSha2FullAuth}) {
        SCOPED_TRACE(static_cast<int>(asks));
        test::HostileMySQL hostile(asks);
        ASSERT_GT(hostile.port(), 0);
        EXPECT_FALSE(app.TestDBConfig("127.0.0.1", hostile.port(), "kasir", given, e.cfg.DB.Database, false));
        DBConfig d = e.cfg.DB;
        d.Port = hostile.port();
        d.Password = given;
        const auto pool = db::Pool::create(d.connParams(true), db::PoolLimits{1, 1, std::chrono::minutes(1)});
        EXPECT_FALSE(pool->ping());
        EXPECT_EQ(hostile.connections(), 2);
        EXPECT_EQ(hostile.received().find(given), std::string::npos) << "the password went out in clear";
    }
}

}  // namespace
}  // namespace kel
