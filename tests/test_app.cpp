/*
 * Exercises App end to end against a real database server. Each test builds an AppEnv, which
 * clears the database and PIN variables, points the data folder at a temporary directory and
 * writes a fresh config.json; only then is App constructed, and it reads that file. Tests drive
 * the public calls (session, settings, database info, reconnect and config save, logo upload and
 * pick) and check results, error texts, the stored config, the window title and which store is
 * current. AppEnv is declared before App, so App is destroyed first and the test database is
 * dropped afterwards.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "platform/net.hpp"
#include "common/text.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

namespace fs = std::filesystem;

// A window that records titles and answers the file dialog with a prepared path.
class RecordingWindow : public WindowContext {
public:
    // Every title passed to setTitle, in call order; tests compare its size to see whether a
    // setting touched the title.
    std::vector<std::string> titles;
    // Path that openFileDialog hands back; an empty string plays a dialog closed without a choice.
    std::string chosen;
    void setTitle(const std::string& t) override { titles.push_back(t); }
    Result<std::string> openFileDialog(const std::string& title,
                                       const std::vector<std::pair<std::string, std::string>>& filters) override {
        // Kept so the test can check the caption and filters PilihLogo asked the dialog for.
        lastTitle = title;
        lastFilters = filters;
        return chosen;
    }
    std::string lastTitle;
    std::vector<std::pair<std::string, std::string>> lastFilters;
};

// Points the configuration at a data folder holding config.json for the given database.
struct AppEnv {
    test::TempDir dir;
    test::EnvGuard env;
    Config cfg;
    explicit AppEnv(const std::string& prefix, bool reachable = true) {
        // Cleared for the test's lifetime through EnvGuard, so runs do not depend on what the
        // surrounding shell has set.
        for (const char* v : {"KASIR_DB_HOST", "KASIR_DB_PORT", "KASIR_DB_USER", "KASIR_DB_PASSWORD", "KASIR_DB_NAME",
                              "KASIR_DB_CHARSET", "KASIR_ADMIN_PIN"})
            env.set(v, std::nullopt);
        env.set("KASIR_DATA_DIR", dir.str());
        cfg = test::freshConfig(prefix);
        if (!reachable) cfg.DB.Port = 1;
        write(cfg);
    }
    // Later writes change the file an App reads on ReconnectDatabase or on its next construction.
    void write(const Config& c) { EXPECT_TRUE(SaveConfig(c)); }
    ~AppEnv() { test::dropDatabase(safeIdent(cfg.DB.Database)); }
};

TEST(App, ShiftFollowsTheLocalHour) {
    // Pairs sit on both sides of each boundary: 0–5 and 22–23 map to one shift, 6–13 to another,
    // 14–21 to a third.
    const std::pair<int, const char*> cases[] = {{0, "Malam"}, {5, "Malam"}, {6, "Pagi"}, {13, "Pagi"},
                                                 {14, "Siang"}, {21, "Siang"}, {22, "Malam"}, {23, "Malam"}};
    for (const auto& [h, want] : cases) EXPECT_EQ(shiftForHour(h), want) << h;

    AppEnv e("shift");
    App app;
    // The shift is worked out on each GetSession call, not at construction: the same App answers
    // differently after clk.set moves the clock.
    test::ClockGuard clk(2025, 3, 1, 14, 0, 0);
    EXPECT_EQ(app.GetSession().Shift, "Siang");
    clk.set(2025, 3, 1, 5, 59, 59);
    EXPECT_EQ(app.GetSession().Shift, "Malam");
}

TEST(App, WithoutDatabaseStartsAndReportsTheError) {
    AppEnv e("nodb", /*reachable=*/false);
    test::StdoutCapture out;
    App app;
    const std::string printed = out.finish();
    // rfind with position 0 is a starts-with check; the tail carries the driver's own message,
    // which varies.
    EXPECT_EQ(printed.rfind("[FATAL] database: tidak bisa konek ke 127.0.0.1:1 sebagai root - ", 0), 0u) << printed;

    test::ClockGuard clk(2025, 3, 1, 23, 0, 0);  // the hour does not matter without a store
    SessionInfo s = app.GetSession();
    // Without a store the session holds defaults: shift "Pagi" even at 23:00, where shiftForHour
    // would give "Malam".
    EXPECT_EQ(toJSON(s).dump(), std::string(R"({"namaToko":"KELANTRA","kasir":"Sari","shift":"Pagi","ppnRate":0.11,"logoToko":"","versi":")") +
                                    KEL_VERSION + R"("})");

    DBInfo info = app.GetDBInfo();
    EXPECT_FALSE(info.Connected);
    EXPECT_FALSE(toJSON(info).at("connected").get<bool>());
    EXPECT_EQ(info.ServerVer, "tidak terhubung");
    EXPECT_EQ(info.Password, "(kosong)");
    // No pool exists, yet the configured port is still reported.
    EXPECT_EQ(info.MaxOpenConn, 0);
    EXPECT_EQ(info.Port, 1);

    // Writes fail without a store, and the returned error matches the one kept in lastError.
    auto w = app.SetSetting("alamat", "x");
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().msg, app.lastError()->msg);
    EXPECT_EQ(app.GetSetting("alamat"), "");

    // A failing reconnect keeps the new configuration and error; then the server comes back.
    EXPECT_FALSE(app.ReconnectDatabase());
    Config good = e.cfg;
    good.DB.Port = test::dbPort();
    good.DB.Password = "";
    e.write(good);
    // Kept in step with the file so the destructor drops the right database.
    e.cfg = good;
    EXPECT_TRUE(app.ReconnectDatabase());
    EXPECT_FALSE(app.lastError().has_value());
    info = app.GetDBInfo();
    EXPECT_TRUE(info.Connected);
    EXPECT_TRUE(toJSON(info).at("connected").get<bool>());
    EXPECT_NE(info.ServerVer.find("MariaDB"), std::string::npos) << info.ServerVer;
    EXPECT_EQ(app.GetSetting("nama_toko"), "KELANTRA");
    // Zero because there was no earlier store to retire.
    EXPECT_EQ(app.retiredCount(), 0u);
}

// The background work (synchronisation) is ended first when the program ends, while the store it
// reads from is still open; the ending runs once, also when the object goes away afterwards.
TEST(App, ShutdownEndsBackgroundWorkBeforeTheStoreCloses) {
    AppEnv e("stop");
    App app;
    int runs = 0;
    // Runs inside shutdown and proves the store still answers queries at that point; the ASSERT
    // returns only from the lambda.
    app.onShutdown([&](App& a) {
        ++runs;
        auto s = a.db();
        ASSERT_TRUE(s) << s.error().msg;
        auto one = (*s)->DB().queryRow("SELECT 1");
        EXPECT_TRUE(one) << one.error().msg;
    });
    app.shutdown();
    EXPECT_EQ(runs, 1);
    auto s = app.db();
    ASSERT_TRUE(s);
    // db() still hands back the store object after shutdown, but it no longer answers.
    EXPECT_FALSE((*s)->DB().queryRow("SELECT 1")) << "the store is closed after the background work";
    // A second shutdown must not run the hook again.
    app.shutdown();
    EXPECT_EQ(runs, 1);
}

TEST(App, MaskedPasswordWhenOneIsSet) {
    AppEnv e("mask", false);
    Config c = e.cfg;
    c.DB.Password = "rahasia";
    e.write(c);
    App app;
    // Six bullets whatever the real length ("rahasia" has seven characters).
    EXPECT_EQ(app.GetDBInfo().Password, "••••••");
    EXPECT_EQ(app.GetConfig()["db"]["password"], "••••••");
    EXPECT_EQ(app.GetConfig()["path"], (e.dir.path() / "config.json").string());
}

TEST(App, ReconnectKeepsOrSwapsTheStore) {
    AppEnv e("reconnect");
    App app;
    auto first = app.db();
    ASSERT_TRUE(first) << first.error().msg;

    // Unchanged configuration, reachable server: same store, nothing retired.
    EXPECT_TRUE(app.ReconnectDatabase());
    // Handles compare equal: an unchanged, reachable config keeps the very same store.
    EXPECT_EQ(*app.db(), *first);
    EXPECT_EQ(app.retiredCount(), 0u);

    // A configuration that cannot be opened: false, the old store keeps serving.
    Config bad = e.cfg;
    bad.DB.Port = 1;
    e.write(bad);
    EXPECT_FALSE(app.ReconnectDatabase());
    EXPECT_EQ(*app.db(), *first);
    EXPECT_TRUE(app.SetSetting("alamat", "masih jalan"));

    // A working new configuration: swapped, the old store retired (still open for running work).
    Config other = e.cfg;
    other.DB.Database += "_b";
    e.write(other);
    EXPECT_TRUE(app.ReconnectDatabase());
    auto second = app.db();
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(app.retiredCount(), 1u);
    // The retired store stays open, so work started on it can finish.
    EXPECT_TRUE((*first)->Ping());
    EXPECT_EQ(app.cfgSnapshot().DB.Database, other.DB.Database);
    app.shutdown();
    // AppEnv still names the first database, so this one is dropped here.
    test::dropDatabase(other.DB.Database);
}

TEST(App, SaveDBConfigKeepsOrClearsThePassword) {
    AppEnv e("savecfg");
    Config withPw = e.cfg;
    withPw.DB.Password = "lama";
    e.write(withPw);
    App app;  // cannot open (root has no password), keeps the error
    ASSERT_FALSE(app.db());

    const int port = test::dbPort();
    // With the last argument false, the empty password leaves "lama" stored, which root refuses,
    // so the file is saved but opening fails.
    auto r = app.SaveDBConfig("127.0.0.1", port, "root", "", e.cfg.DB.Database, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg.rfind("config disimpan, tapi database baru tidak bisa dibuka: ", 0), 0u) << r.error().msg;
    EXPECT_EQ(LoadConfig().first.DB.Password, "lama");

    // A port no server listens on is refused by the test and by the save, which leaves the file.
    for (int wrong : {0, -1, 65536, 70000}) {
        SCOPED_TRACE(wrong);
        auto t = app.TestDBConfig("127.0.0.1", wrong, "root", "", e.cfg.DB.Database, false);
        ASSERT_FALSE(t);
        EXPECT_EQ(t.error().msg, "Port harus antara 1 dan 65535");
        auto s = app.SaveDBConfig("127.0.0.1", wrong, "root", "", e.cfg.DB.Database, false);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().msg, "Port harus antara 1 dan 65535");
        EXPECT_EQ(LoadConfig().first.DB.Port, port);
    }

    // With the last argument true the empty password replaces "lama".
    auto ok = app.SaveDBConfig("127.0.0.1", port, "root", "", e.cfg.DB.Database + " x!", true);
    ASSERT_TRUE(ok) << ok.error().msg;
    Config saved = LoadConfig().first;
    EXPECT_EQ(saved.DB.Password, "");
    // The name is normalised: prefix + " x!" becomes prefix + "_x_", space and '!' each turning
    // into '_'.
    EXPECT_EQ(saved.DB.Database, e.cfg.DB.Database + "_x_");
    EXPECT_EQ(app.GetDBInfo().Database, e.cfg.DB.Database + "_x_");

    auto v = app.TestDBConfig("127.0.0.1", port, "root", "", e.cfg.DB.Database + "_x_", false);
    ASSERT_TRUE(v) << v.error().msg;
    EXPECT_NE(v->find("MariaDB"), std::string::npos);
    // A connection test does not create a missing database.
    auto missing = app.TestDBConfig("127.0.0.1", port, "root", "", "belum_ada_sama_sekali", false);
    EXPECT_FALSE(missing);
    app.shutdown();
    test::dropDatabase(e.cfg.DB.Database + "_x_");
}

// A connection test against a port where something answers but no database server does: the
// connection ends before any greeting, and the test says which setting to check.
TEST(App, ConnectionTestToAPortWithoutADatabaseSaysWhatToCheck) {
    AppEnv e("pesan");
    App app;
    // A listener on a loopback port that takes each connection and closes it at once.
    auto listener = platform::listenLoopback(0, false);
    ASSERT_TRUE(listener) << listener.error().msg;
    const int port = listener->port;
    std::thread closer([&listener] {
        pollfd p{listener->socket.get(), POLLIN, 0};
        // Waits up to 30 s for one connection and accepts it without keeping it, so the peer sees
        // the link drop before any greeting.
        if (platform::pollSockets(&p, 1, 30000) > 0) platform::acceptConnection(listener->socket.get());
    });
    auto r = app.TestDBConfig("127.0.0.1", port, "root", "", e.cfg.DB.Database, false);
    // Joined before asserting so the thread never outlives the listener it reads.
    closer.join();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, fmt::format("koneksi ke server database terputus sebelum server menjawab; periksa Host dan "
                                         "Port: yang mendengarkan di 127.0.0.1:{} mungkin bukan server database",
                                         port));
    app.shutdown();
}

TEST(App, SettingsTitleAndTaxRate) {
    AppEnv e("settings");
    App app;
    RecordingWindow win;
    // startup sets the title once, as "Kelantra v<version> — <store name>".
    app.startup(&win);
    ASSERT_EQ(win.titles.size(), 1u);
    EXPECT_EQ(win.titles.back(), "Kelantra v" KEL_VERSION " \u2014 KELANTRA");

    ASSERT_TRUE(app.SetSetting("alamat", "Jl. Sudirman 5"));
    EXPECT_EQ(win.titles.size(), 1u);  // other keys leave the title alone
    ASSERT_TRUE(app.SetSetting("nama_toko", "TOKO MAJU"));
    EXPECT_EQ(win.titles.back(), "Kelantra v" KEL_VERSION " \u2014 TOKO MAJU");
    // An empty store name falls back to KELANTRA in the title.
    ASSERT_TRUE(app.SetSetting("nama_toko", ""));
    EXPECT_EQ(win.titles.back(), "Kelantra v" KEL_VERSION " \u2014 KELANTRA");

    // Stored text is the shortest form: 0.1 gives "0.1", 0 gives "0".
    const std::pair<double, const char*> rates[] = {{0.11, "0.11"}, {0.1, "0.1"}, {0, "0"}, {1, "1"}};
    for (const auto& [rate, text] : rates) {
        ASSERT_TRUE(app.SetPPNRate(rate));
        EXPECT_EQ(app.GetSetting("ppn_rate"), text);
        EXPECT_DOUBLE_EQ(app.GetSession().PPNRate, rate);
    }
    // A rate is 0 to 1 (11 % is 0.11): anything else is refused and the stored rate stays.
    for (double wrong : {-5.0, -0.01, 1.01, 12.0, 1e308, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(wrong);
        auto r = app.SetPPNRate(wrong);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, "tarif PPN harus antara 0 dan 1 (contoh: 0.11 untuk 11%)");
        // Still "1", the last accepted rate from the loop above.
        EXPECT_EQ(app.GetSetting("ppn_rate"), "1");
    }
    // SetSetting skips the rate check; unreadable text makes the session report 0.11.
    ASSERT_TRUE(app.SetSetting("ppn_rate", "abc"));
    EXPECT_DOUBLE_EQ(app.GetSession().PPNRate, 0.11);
    EXPECT_EQ(app.GetVersi(), KEL_VERSION);
}

TEST(App, SyncKeyTravelsMaskedAndTheMaskKeepsIt) {
    AppEnv e("secret");
    App app;
    EXPECT_EQ(app.GetSetting("sync_token"), "") << "no key yet: nothing to mask";
    ASSERT_TRUE(app.SetSetting("sync_token", "kunci-rahasia-123"));
    // A stored key reads back as the mask, never as itself.
    EXPECT_EQ(app.GetSetting("sync_token"), "••••••");
    // Saving the mask unchanged keeps the stored key.
    ASSERT_TRUE(app.SetSetting("sync_token", "••••••"));  // the settings screen saves what it was shown
    auto db = app.db();
    ASSERT_TRUE(db);
    // Setting on the store reads the raw value, bypassing the mask.
    EXPECT_EQ((*db)->Setting("sync_token"), "kunci-rahasia-123");
    ASSERT_TRUE(app.SetSetting("sync_token", "kunci-baru"));
    EXPECT_EQ((*db)->Setting("sync_token"), "kunci-baru");
    ASSERT_TRUE(app.SetSetting("sync_token", ""));
    EXPECT_EQ((*db)->Setting("sync_token"), "");
    ASSERT_TRUE(app.SetSetting("alamat", "••••••"));  // other settings are not secrets
    EXPECT_EQ(app.GetSetting("alamat"), "••••••");
}

TEST(App, LogoChecksSizeAndType) {
    AppEnv e("logo");
    App app;
    RecordingWindow win;
    app.startup(&win);

    // The heads named png and jpeg are the leading bytes the type check looks for.
    const std::string png = "\x89PNG\r\n\x1a\n", jpeg = "\xff\xd8\xff\xe0";
    struct Case {
        const char* name;
        std::string head;        // the file's first bytes; the rest is filler up to `size`
        size_t size;
        const char* wantPrefix;  // nullptr: refused with wantErr
        const char* wantErr;
    };
    // 524288 bytes (512 KB) is accepted and one byte more is refused; the type follows the leading
    // bytes, not the name, so png-bernama.jpg yields PNG and a name without extension is accepted.
    const Case cases[] = {
        {"logo.png", png, 524288, "data:image/png;base64,", nullptr},
        {"logo.png", png, 524289, nullptr, "file terlalu besar (maks 512 KB)"},
        {"LOGO.JPEG", jpeg, 10, "data:image/jpeg;base64,", nullptr},
        {"foto.jpg", jpeg, 10, "data:image/jpeg;base64,", nullptr},
        {"tanpa_ekstensi", png, 10, "data:image/png;base64,", nullptr},
        {"folder.jpg/gambar", jpeg, 10, "data:image/jpeg;base64,", nullptr},
        {"png-bernama.jpg", png, 10, "data:image/png;base64,", nullptr},
        {"logo.gif", "GIF89a", 10, nullptr, "file logo harus gambar PNG atau JPG"},
        {"halaman.png", "<svg onload=alert(1)>", 30, nullptr, "file logo harus gambar PNG atau JPG"},
        {"kosong.png", "", 0, nullptr, "file logo harus gambar PNG atau JPG"},
        {"terpotong.png", "\x89PNG", 4, nullptr, "file logo harus gambar PNG atau JPG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        std::string bytes = c.head;
        // Pads with 0x7f up to size; max keeps heads longer than size whole.
        bytes.resize(std::max(c.size, bytes.size()), '\x7f');
        // Taken before both calls so a refusal can be shown to leave the logo as it was.
        const std::string before = app.GetSession().LogoToko;
        auto viaUpload = app.UnggahLogo(c.name, base64Encode(bytes));
        fs::path file = e.dir.path() / "pick";
        fs::create_directories(file);
        // filename() of "folder.jpg/gambar" is "gambar", so that case writes pick/gambar and the
        // dialog returns that path, whose type again comes from content.
        file /= fs::path(c.name).filename();
        {
            std::ofstream out(file, std::ios::binary);
            out << bytes;
        }
        win.chosen = (std::string(c.name).find('/') != std::string::npos) ? (e.dir.path() / "pick" / "gambar").string()
                                                                           : file.string();
        auto viaDialog = app.PilihLogo();
        // Upload and dialog must agree on every case.
        for (const auto* r : {&viaUpload, &viaDialog}) {
            if (!c.wantPrefix) {
                ASSERT_FALSE(*r);
                EXPECT_EQ(r->error().msg, c.wantErr);
                EXPECT_EQ(app.GetSession().LogoToko, before);
                continue;
            }
            ASSERT_TRUE(*r) << r->error().msg;
            // Result is the data-URL prefix followed by the base64 of the whole file.
            EXPECT_EQ(r->value(), std::string(c.wantPrefix) + base64Encode(bytes));
            EXPECT_EQ(app.GetSession().LogoToko, r->value());
        }
    }
    EXPECT_EQ(win.lastTitle, "Pilih Logo Toko");
    ASSERT_EQ(win.lastFilters.size(), 1u);
    EXPECT_EQ(win.lastFilters[0].first, "Gambar (PNG, JPG)");
    EXPECT_EQ(win.lastFilters[0].second, "*.png;*.jpg;*.jpeg");

    win.chosen = "";
    EXPECT_EQ(app.PilihLogo().error().msg, "tidak ada file dipilih");
    win.chosen = (e.dir.path() / "tidak-ada.png").string();
    // A path that does not exist gives a read error.
    EXPECT_EQ(app.PilihLogo().error().msg.rfind("gagal membaca file: ", 0), 0u);
    // Text that is not base64 is refused.
    EXPECT_FALSE(app.UnggahLogo("x.png", "***bukan base64***"));

    ASSERT_TRUE(app.HapusLogo());
    EXPECT_EQ(app.GetSession().LogoToko, "");
}

}  // namespace
}  // namespace kel
