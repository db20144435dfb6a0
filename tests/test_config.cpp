/*
 * These tests cover how the program finds, reads, writes and protects its settings. LoadConfig
 * takes config.json from the data folder that the environment chooses, then lets KASIR_DB_*
 * variables override the file. It refuses to fall back to defaults when an installer marker says a
 * system-wide config should exist. Other tests check how dataDir picks a folder, the atomic
 * owner-only save done by SaveConfig, makePrivateDir, and the password masking in Redacted. Every
 * test calls clearConfigEnv through an EnvGuard and, where it loads or saves, points the data
 * folder at a fresh TempDir, so no case sees another case's files or variables.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "db/config.hpp"
#include "platform/platform.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

namespace fs = std::filesystem;

// Binary mode writes the text byte for byte, with no newline translation. An empty string gives an
// empty file, which is all the installer marker needs.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Clears every variable that steers the configuration, so each case starts from the same ground.
void clearConfigEnv(test::EnvGuard& env) {
    // Both spellings of the program-folder variable are listed. Passing std::nullopt means no
    // value, which differs from an empty string: an empty KASIR_DB_PASSWORD still overrides the
    // file, as one load case shows.
    for (const char* v : {"KASIR_DATA_DIR", "kelantra_app_DIR", "KELANTRA_APP_DIR", "KASIR_DB_HOST", "KASIR_DB_PORT",
                          "KASIR_DB_USER", "KASIR_DB_PASSWORD", "KASIR_DB_NAME", "KASIR_DB_CHARSET", "ProgramData",
                          "LocalAppData"})
        env.set(v, std::nullopt);
}

// One row of the load table. The loaded cfg.DB is always compared with want, even when an error is
// expected.
struct LoadCase {
    const char* name;
    const char* file;  // nullptr: no config.json
    std::vector<std::pair<const char*, const char*>> env;
    // For the error cases this is DBConfig{}: a file that fails to parse leaves every field at its
    // default, and even a KASIR_DB_HOST variable is not applied then.
    DBConfig want;
    const char* wantErrPrefix;  // nullptr: no error
};

DBConfig dbc(std::string host, int port, std::string user, std::string pw, std::string dbn, std::string cs = "utf8mb4") {
    DBConfig c;
    c.Host = std::move(host);
    c.Port = port;
    c.User = std::move(user);
    c.Password = std::move(pw);
    c.Database = std::move(dbn);
    c.Charset = std::move(cs);
    return c;
}

TEST(Config, LoadAppliesFileThenEnvironment) {
    const DBConfig def = DBConfig{};
    // A worked number for the out-of-range cases: 4294970602 is 2^32 + 3306. Wrapping it modulo
    // 2^32 would give the valid port 3306, so the expected 65536 shows it is clamped just past the
    // port range instead. Likewise "-3306" must come back as -1. A negative port in the file,
    // though, is kept as written (-5).
    const std::vector<LoadCase> cases = {
        {"no file gives defaults", nullptr, {}, def, nullptr},
        {"only db.host keeps other defaults", R"({"db":{"host":"10.0.0.5"}})", {},
         dbc("10.0.0.5", 3306, "root", "", "kelantra_db"), nullptr},
        {"port 0 in the file yields 3306", R"({"db":{"port":0,"user":"kasir"}})", {},
         dbc("127.0.0.1", 3306, "kasir", "", "kelantra_db"), nullptr},
        {"empty password variable empties the file's password", R"({"db":{"password":"rahasia"}})",
         {{"KASIR_DB_PASSWORD", ""}}, dbc("127.0.0.1", 3306, "root", "", "kelantra_db"), nullptr},
        {"empty host variable changes nothing", R"({"db":{"host":"db.toko"}})", {{"KASIR_DB_HOST", ""}},
         dbc("db.toko", 3306, "root", "", "kelantra_db"), nullptr},
        {"port variable of letters is ignored", R"({"db":{"port":3310}})", {{"KASIR_DB_PORT", "abc"}},
         dbc("127.0.0.1", 3310, "root", "", "kelantra_db"), nullptr},
        // Out-of-range ports are kept out of range, for the store to refuse, never wrapped around.
        {"port variable past int's range", nullptr, {{"KASIR_DB_PORT", "4294970602"}},
         dbc("127.0.0.1", 65536, "root", "", "kelantra_db"), nullptr},
        {"negative port variable", nullptr, {{"KASIR_DB_PORT", "-3306"}}, dbc("127.0.0.1", -1, "root", "", "kelantra_db"),
         nullptr},
        {"negative port in the file", R"({"db":{"port":-5}})", {}, dbc("127.0.0.1", -5, "root", "", "kelantra_db"), nullptr},
        {"every override applies", R"({"db":{"host":"a","port":1,"user":"u","password":"p","database":"d"}})",
         {{"KASIR_DB_HOST", "h2"}, {"KASIR_DB_PORT", "3400"}, {"KASIR_DB_USER", "u2"}, {"KASIR_DB_PASSWORD", "p2"},
          {"KASIR_DB_NAME", "d2"}, {"KASIR_DB_CHARSET", "latin1"}},
         dbc("h2", 3400, "u2", "p2", "d2", "latin1"), nullptr},
        {"variable names ignore letter case", nullptr, {{"kasir_db_user", "kecil"}},
         dbc("127.0.0.1", 3306, "kecil", "", "kelantra_db"), nullptr},
        {"empty charset becomes utf8mb4, emptied user stays empty", R"({"db":{"charset":"","user":""}})", {},
         dbc("127.0.0.1", 3306, "", "", "kelantra_db"), nullptr},
        {"key names ignore letter case", R"({"DB":{"Host":"x.y","PORT":3307}})", {},
         dbc("x.y", 3307, "root", "", "kelantra_db"), nullptr},
        {"broken JSON", R"({"db":)", {}, def, "config.json tidak valid: "},
        {"port of the wrong type", R"({"db":{"port":"3306"}})", {{"KASIR_DB_HOST", "ignored"}}, def,
         "config.json tidak valid: "},
    };
    // TempDir and EnvGuard live inside the loop body, so each case's folder and variables are
    // undone before the next case starts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::EnvGuard env;
        clearConfigEnv(env);
        // The loader looks for config.json in this folder. When c.file is nullptr the folder stays
        // empty and the defaults are expected.
        env.set("KASIR_DATA_DIR", dir.str());
        for (const auto& [k, v] : c.env) env.set(k, std::string(v));
        if (c.file) writeFile(dir.path() / "config.json", c.file);
        auto [cfg, err] = LoadConfig();
        EXPECT_EQ(cfg.DB, c.want) << cfg.DB.Host << " " << cfg.DB.Port << " " << cfg.DB.User << " " << cfg.DB.Database;
        if (c.wantErrPrefix) {
            ASSERT_TRUE(err.has_value());
            // rfind with position 0 looks for the prefix only at the start, so a result of 0 means
            // the message begins with wantErrPrefix.
            EXPECT_EQ(err->msg.rfind(c.wantErrPrefix, 0), 0u) << err->msg;
        } else {
            // Google Test evaluates the streamed err->msg only when the expectation fails, and it
            // fails only when err holds a value.
            EXPECT_FALSE(err.has_value()) << err->msg;
        }
    }
}

// The marker sits in the program folder and no config.json exists under ProgramData. Loading must
// then fail and open nothing, until KASIR_DATA_DIR names a folder explicitly.
TEST(Config, InstallerMarkerRefusesDefaultsUntilDataDirIsSet) {
    test::TempDir app, machine, data;
    test::EnvGuard env;
    clearConfigEnv(env);
    env.set("kelantra_app_DIR", app.str());
    env.set("ProgramData", machine.str());
    writeFile(app.path() / "installed.marker", "");

    auto [cfg, err] = LoadConfig();
    ASSERT_TRUE(err.has_value());
    // The error must name the machine-wide path ProgramData/Kelantra/settings/config.json, built
    // here from the temporary ProgramData folder.
    const std::string path = (machine.path() / "Kelantra" / "settings" / "config.json").string();
    EXPECT_EQ(err->msg, "config installer tidak ditemukan di " + path +
                            " - data penjualan tidak dibuka untuk mencegah tersambung ke database yang salah");
    EXPECT_EQ(cfg.DB, DBConfig{});

    // The marker is still present and the data folder holds no config.json, yet with
    // KASIR_DATA_DIR set the load succeeds with plain defaults.
    env.set("KASIR_DATA_DIR", data.str());
    auto [cfg2, err2] = LoadConfig();
    EXPECT_FALSE(err2.has_value());
    EXPECT_EQ(cfg2.DB, DBConfig{});

    // A marker that is a folder does not count.
    env.set("KASIR_DATA_DIR", std::nullopt);
    // The marker file is replaced by a directory of the same name, to check that
    // installedSystemWide demands a regular file.
    fs::remove(app.path() / "installed.marker");
    fs::create_directory(app.path() / "installed.marker");
    EXPECT_FALSE(installedSystemWide());
}

// With only the program folder set, dataDir and configPath point into it. The emptiness check then
// shows that any probe of the folder's writability was removed.
TEST(Config, DataFolderIsTheWritableProgramFolder) {
    test::TempDir app;
    test::EnvGuard env;
    clearConfigEnv(env);
    env.set("kelantra_app_DIR", app.str());
    EXPECT_EQ(dataDir(), app.str());
    EXPECT_EQ(configPath(), (app.path() / "config.json").string());
    // No write-test file is left behind.
    EXPECT_TRUE(fs::is_empty(app.path()));
}

// A program run from a folder of the system (as root, who may write there) keeps its data in the
// user's own folder, never among the system's programs.
TEST(Config, SystemProgramFolderIsNeverTheDataFolder) {
    // The cases pin down how the match works. Prefixes count only as whole path parts: /usrlocal
    // and /optional do not match. /opt/<name>/bin matches but /opt/<name>/ alone does not. Windows
    // paths match with either separator and any letter case. "Program Files Lama" is a different
    // folder, not a match.
    const struct {
        const char* dir;
        bool system;
    } cases[] = {
        {"/usr/bin", true},
        {"/usr/local/bin/", true},
        {"/usr/lib/kelantra", true},
        {"/bin", true},
        {"/sbin", true},
        {"/opt/kelantra/bin", true},
        {"/opt/kelantra/", false},
        {"/optional/bin", false},
        {"/usrlocal/bin", false},
        {"/home/ani/kelantra", false},
        {"/work/main/build/release", false},
        {"C:\\Program Files\\Kelantra", true},
        {"c:/program files (x86)/Kelantra/bin", true},
        {"D:\\Kelantra", false},
        {"D:\\Program Files Lama\\Kelantra", false},
    };
    for (const auto& c : cases) EXPECT_EQ(systemProgramFolder(c.dir), c.system) << c.dir;

    test::TempDir user;
    test::EnvGuard env;
    clearConfigEnv(env);
    // /usr/bin stands for a system program folder. The per-user data root, LocalAppData or
    // XDG_DATA_HOME, is redirected to a temporary folder so the expected path can be checked
    // exactly.
    env.set("kelantra_app_DIR", "/usr/bin");
#ifdef _WIN32
    env.set("LocalAppData", user.str());
#else
    env.set("XDG_DATA_HOME", user.str());
#endif
    // Counting the entries of /usr/bin before and after shows that choosing the data folder
    // created nothing there.
    const auto before = std::distance(fs::directory_iterator("/usr/bin"), fs::directory_iterator());
    EXPECT_EQ(dataDir(), (user.path() / "Kelantra" / "settings").string());
    EXPECT_EQ(std::distance(fs::directory_iterator("/usr/bin"), fs::directory_iterator()), before);
}

TEST(Config, SaveReplacesAtomicallyWithOwnerOnlyMode) {
    test::TempDir dir;
    test::EnvGuard env;
    clearConfigEnv(env);
    env.set("KASIR_DATA_DIR", dir.str());
    Config c;
    c.DB.Password = "s3cret";
    // An empty charset and an empty printer are left out of the written JSON, as the expected text
    // shows, and loading it back restores their defaults ("utf8mb4", "EPSON TM-T82").
    c.DB.Charset = "";
    c.Printer = "";
    ASSERT_TRUE(SaveConfig(c));
    std::ifstream in(dir.path() / "config.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The exact text fixes the output: two-space indent, key order, no charset or printer keys,
    // and no trailing newline.
    EXPECT_EQ(text,
              "{\n  \"db\": {\n    \"host\": \"127.0.0.1\",\n    \"port\": 3306,\n    \"user\": \"root\",\n"
              "    \"password\": \"s3cret\",\n    \"database\": \"kelantra_db\"\n  },\n  \"shopName\": \"KELANTRA\"\n}");
#ifndef _WIN32  // mode 0600 where the system has modes
    // Masking with perms::all drops the special bits, so only rw for the owner may remain (0600).
    EXPECT_EQ(fs::status(dir.path() / "config.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    // Only config.json remains: the temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // Loading the saved file again checks that what SaveConfig writes, LoadConfig reads: the
    // password survives and the left-out fields come back as defaults.
    auto [back, err] = LoadConfig();
    EXPECT_FALSE(err);
    EXPECT_EQ(back.DB.Password, "s3cret");
    EXPECT_EQ(back.DB.Charset, "utf8mb4");
    EXPECT_EQ(back.Printer, "EPSON TM-T82");
}

// Backups and reports hold the shop's data and the sync key: their folders are owner-only, also
// one that an older version made open to everybody.
TEST(Config, PrivateFoldersAreOwnerOnly) {
    test::TempDir dir;
    const fs::path fresh = dir.path() / "data" / "backup";
    const fs::path older = dir.path() / "data" / "laporan";
    fs::create_directories(older);
    // older stands for a folder that already exists with mode 0755. makePrivateDir must tighten
    // it, not only set the mode on folders it creates.
    fs::permissions(older, static_cast<fs::perms>(0755));
    // fresh does not exist yet, though its parent "data" does through create_directories(older),
    // so this case checks creation.
    for (const fs::path& p : {fresh, older}) {
        SCOPED_TRACE(p.string());
        ASSERT_TRUE(platform::makePrivateDir(p.string()));
        EXPECT_TRUE(fs::is_directory(p));
#ifndef _WIN32  // Windows has no modes: there the folder takes the permissions of its parent
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    }
    // A path that is an ordinary file cannot become a private folder, and the call must report
    // failure.
    const fs::path file = dir.path() / "berkas";
    std::ofstream(file) << "x";
    auto r = platform::makePrivateDir(file.string());
    ASSERT_FALSE(r);
}

TEST(Config, FailedSaveNamesTheFolderAndLeavesNothing) {
    test::TempDir dir;
    test::EnvGuard env;
    clearConfigEnv(env);
    // This folder is never created, so the save cannot write its temporary file.
    const std::string missing = (dir.path() / "tidak-ada").string();
    env.set("KASIR_DATA_DIR", missing);
    auto r = SaveConfig(Config{});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg.rfind("tidak bisa menulis folder pengaturan " + missing + ": ", 0), 0u) << r.error().msg;
    // The failed save must not create the missing folder either.
    EXPECT_FALSE(fs::exists(missing));
}

// The masked password is always six bullets, whatever its length ("p@ss" has four characters), so
// its length is not shown. An empty password reads "(kosong)" instead.
TEST(Config, MaskedView) {
    DBConfig c = dbc("10.1.1.1", 3307, "kasir", "p@ss", "toko");
    EXPECT_EQ(c.Redacted().dump(), R"({"host":"10.1.1.1","port":3307,"user":"kasir","password":"••••••","database":"toko","charset":"utf8mb4"})");
    c.Password = "";
    EXPECT_EQ(c.Redacted()["password"], "(kosong)");
}

}  // namespace
}  // namespace kel
