#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include <fmt/format.h>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "backup/backup.hpp"
#include "sales_fixture.hpp"
#include "common/clock.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "support/test_db.hpp"

namespace fs = std::filesystem;

namespace kel {
namespace {

void writeFile(const fs::path& p, const std::string& text, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, mode);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every table's rows as text, sorted, by table name: equal snapshots mean equal contents.
using Snapshot = std::map<std::string, std::vector<std::string>>;
Snapshot snapshot(Store& s) {
    Snapshot snap;
    auto tables = s.DB().query(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'");
    EXPECT_TRUE(tables) << tables.error().msg;
    if (!tables) return snap;
    for (const auto& t : *tables) {
        const std::string name = t.str(0);
        auto rows = s.DB().query(fmt::format("SELECT * FROM `{}`", name));
        EXPECT_TRUE(rows) << rows.error().msg;
        auto& out = snap[name];
        for (const auto& r : *rows) {
            std::string line;
            for (size_t i = 0; i < r.size(); ++i) line += (r.isNull(i) ? std::string("NULL") : r.str(i)) + "\x1f";
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
    }
    return snap;
}

void exec(Store& s, const std::string& sql, const db::Args& args = {}) {
    auto r = s.DB().exec(sql, args);
    ASSERT_TRUE(r) << sql << ": " << r.error().msg;
}

// The backup and restore runs need the MariaDB client tools of the system the program runs on; for
// Windows (mysqldump.exe, mysql.exe) no Debian package has them, so under Wine those tests are
// skipped and the searching, naming and refusing of backups is tested alone.
#ifdef _WIN32
#define KEL_NEEDS_MYSQL_TOOLS() GTEST_SKIP() << "no MariaDB client tools for Windows here (Debian has none)"
#else
#define KEL_NEEDS_MYSQL_TOOLS() (void)0
#endif

// An App on a fresh database reached through a password-protected account, so both tools must
// get the password (from MYSQL_PWD) to work at all.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        cfg = test::copiedConfig("bak");
        account = fmt::format("bak_{}", test::processId());
        auto root = test::serverPool();
        (void)root->execText(fmt::format("DROP USER IF EXISTS '{}'@'127.0.0.1'", account));
        ASSERT_TRUE(root->execText(fmt::format("CREATE USER '{}'@'127.0.0.1' IDENTIFIED BY 'rahasia \"kutip\" $HOME'", account)));
        ASSERT_TRUE(root->execText(fmt::format("GRANT ALL PRIVILEGES ON `{}`.* TO '{}'@'127.0.0.1'", cfg.DB.Database, account)));
        env.set("KASIR_DATA_DIR", data.str());
        env.set("KASIR_DB_HOST", "127.0.0.1");
        env.set("KASIR_DB_PORT", std::to_string(cfg.DB.Port));
        env.set("KASIR_DB_USER", account);
        env.set("KASIR_DB_PASSWORD", "rahasia \"kutip\" $HOME");
        env.set("KASIR_DB_NAME", cfg.DB.Database);
        app = std::make_unique<App>();
        auto s = app->db();
        ASSERT_TRUE(s) << s.error().msg;
        store = *s;
    }
    void TearDown() override {
        app.reset();
        store.reset();
        test::dropDatabase(cfg.DB.Database);
        (void)test::serverPool()->execText(fmt::format("DROP USER IF EXISTS '{}'@'127.0.0.1'", account));
    }

    // A sale with two lines, a received purchase and a changed setting.
    void addBusinessData() {
        exec(*store,
             "INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, metode, subtotal, total, bayar, kembali) "
             "VALUES ('TRX-20250115-0001', 'TRX-20250115-0001', '2025-01-15 10:30:00', '2025-01-15', 'Dina', 'Pagi', "
             "'TUNAI', 25000, 25000, 30000, 5000)");
        exec(*store, "INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total) VALUES "
                     "('TRX-20250115-0001', '001234', 'Barang A', 10000, 1, 10000), "
                     "('TRX-20250115-0001', '001235', 'Barang B', 7500, 2, 15000)");
        exec(*store, "INSERT INTO pembelian (id, no, waktu, tanggal, status, subtotal, total, created_at) VALUES "
                     "('PB-20250114-0001', 'PB-20250114-0001', '2025-01-14 09:00:00', '2025-01-14', 'DITERIMA', "
                     "120000, 120000, '2025-01-14 09:00:00')");
        exec(*store, "INSERT INTO pembelian_item (pembelian_id, kode, nama, harga, qty, total) VALUES "
                     "('PB-20250114-0001', '001234', 'Barang A', 6000, 20, 120000)");
        ASSERT_TRUE(store->SetSetting("nama_toko", "Toko Sumber Rejeki"));
    }

    // Changes after the backup, in every kind of table the backup holds.
    void changeBusinessData() {
        exec(*store, "DELETE FROM penjualan WHERE id = 'TRX-20250115-0001'");
        exec(*store, "INSERT INTO pembelian (id, no, waktu, tanggal, status, total, created_at) VALUES "
                     "('PB-20250116-0009', 'PB-20250116-0009', '2025-01-16 09:00:00', '2025-01-16', 'DRAFT', 5, "
                     "'2025-01-16 09:00:00')");
        exec(*store, "UPDATE produk SET stok = stok + 99 WHERE kode = '001234'");
        ASSERT_TRUE(store->SetSetting("nama_toko", "Toko Lain"));
    }

    fs::path backupFolder() const { return data.path() / "backup"; }

    test::TempDir data;
    test::EnvGuard env;
    Config cfg;
    std::string account;
    std::unique_ptr<App> app;
    StorePtr store;
};

TEST_F(BackupTest, RestoreBringsBackEveryTableAndKeepsASafetyBackup) {
    KEL_NEEDS_MYSQL_TOOLS();
    addBusinessData();
    const Snapshot atBackup = snapshot(*store);

    auto made = BackupDB(app->storeSource());
    ASSERT_TRUE(made) << made.error().msg;
    const fs::path file(*made);
    EXPECT_EQ(file.parent_path(), backupFolder());
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(kasir-\d{8}-\d{6}\.\d{3}-\d+\.sql)")))
        << file.filename();
#ifndef _WIN32  // Windows has no modes: there the file takes the permissions of its folder
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a backup holds every row of the shop";
#endif
    EXPECT_NE(readFile(file).find("Toko Sumber Rejeki"), std::string::npos);

    changeBusinessData();
    const Snapshot changed = snapshot(*store);
    ASSERT_NE(changed, atBackup);

    auto r = RestoreDB(app->storeSource(), *made);
    ASSERT_TRUE(r) << r.error().msg;
    EXPECT_EQ(snapshot(*store), atBackup);
    EXPECT_EQ(store->Setting("nama_toko"), "Toko Sumber Rejeki");

    // One more file: the safety backup, holding the data as it was just before the restore.
    auto names = filesIn(backupFolder());
    ASSERT_EQ(names.size(), 2u);
    const std::string safety = names[0] == file.filename() ? names[1] : names[0];
    EXPECT_NE(readFile(backupFolder() / safety).find("PB-20250116-0009"), std::string::npos);
    EXPECT_TRUE(std::regex_match(safety, std::regex(R"(kasir-\d{8}-\d{6}\.\d{3}-\d+-pengaman\.sql)"))) << safety;
    // The list tells the safety backup from the owner's own.
    auto listed = ListBackups();
    ASSERT_TRUE(listed) << listed.error().msg;
    ASSERT_EQ(listed->size(), 2u);
    for (const auto& b : *listed) EXPECT_EQ(b.Pengaman, b.Nama == safety) << b.Nama;

    // The safety backup itself restores the changed state.
    ASSERT_TRUE(RestoreDB(app->storeSource(), safety));
    EXPECT_EQ(snapshot(*store), changed);
}

TEST_F(BackupTest, RestoreRefusesForeignFilesAndRestoresNothing) {
    KEL_NEEDS_MYSQL_TOOLS();
    addBusinessData();
    const fs::path bdir = backupFolder();
    writeFile(bdir / "kasir-tanpa-tabel.sql", "INSERT INTO settings VALUES ('nama_toko','X');\n");
    writeFile(bdir / "kasir-1.SQL", "-- no definitions\n");
    writeFile(bdir / "backup.sql", "CREATE TABLE t (a int);\n");
    writeFile(bdir / "kasir-x.txt", "CREATE TABLE t (a int);\n");
    writeFile(bdir / "kasir-noext", "CREATE TABLE t (a int);\n");
    writeFile(data.path() / "lain" / "kasir-2.sql", "CREATE TABLE settings (a int);\n");
    std::string upperFolder = bdir.string();
    std::transform(upperFolder.begin(), upperFolder.end(), upperFolder.begin(), ::toupper);

    const std::string nameMsg = "hanya backup .sql milik aplikasi yang boleh di-restore";
    const std::string folderMsg = "file restore harus berada di folder backup aplikasi";
    const std::string invalidMsg = "file backup tidak valid: tidak ada CREATE TABLE";
    struct Case {
        std::string path, want;
    } cases[] = {
        {(bdir / "backup.sql").string(), nameMsg},
        {(bdir / "kasir-x.txt").string(), nameMsg},
        {(bdir / "kasir-noext").string(), nameMsg},
        {"", nameMsg},
        {(data.path() / "lain" / "kasir-2.sql").string(), folderMsg},
        {(bdir / ".." / "lain" / "kasir-2.sql").string(), folderMsg},
        {"lain/kasir-2.sql", folderMsg},
        {(bdir / "kasir-hilang.sql").string(), "file backup tidak ditemukan: " + (bdir / "kasir-hilang.sql").string()},
        {"kasir-hilang.sql", "file backup tidak ditemukan: " + (bdir / "kasir-hilang.sql").string()},
        {(bdir / "kasir-tanpa-tabel.sql").string(), invalidMsg},
        // Passes the name check (extension in any letter case) and reaches the contents check.
        {(bdir / "kasir-1.SQL").string(), invalidMsg},
        // The folder compared without regard to letter case.
        {upperFolder + "/kasir-tanpa-tabel.sql", invalidMsg},
        {(bdir / "." / "kasir-tanpa-tabel.sql").string(), invalidMsg},
    };
    const Snapshot before = snapshot(*store);
    const auto filesBefore = filesIn(bdir);
    for (const auto& c : cases) {
        auto r = RestoreDB(app->storeSource(), c.path);
        ASSERT_FALSE(r) << c.path;
        EXPECT_EQ(r.error().msg, c.want) << c.path;
    }
    EXPECT_EQ(snapshot(*store), before);
    EXPECT_EQ(filesIn(bdir), filesBefore) << "a refused restore makes no safety backup";
}

TEST_F(BackupTest, FailingSafetyBackupRestoresNothing) {
    KEL_NEEDS_MYSQL_TOOLS();
    addBusinessData();
    auto made = BackupDB(app->storeSource());
    ASSERT_TRUE(made) << made.error().msg;
    changeBusinessData();
    const Snapshot changed = snapshot(*store);

    // Only the restore tool is reachable: the safety backup cannot run.
    test::TempDir bin;
    auto mysql = platform::findInPath("mysql");
    ASSERT_TRUE(mysql);
    fs::create_symlink(*mysql, bin.path() / "mysql");
    env.set("PATH", bin.str());

    auto r = RestoreDB(app->storeSource(), *made);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "backup otomatis gagal, restore dibatalkan: mysqldump tidak ditemukan. Backup hanya "
                             "bisa jalan kalau MySQL client terpasang");
    EXPECT_EQ(snapshot(*store), changed);
    EXPECT_EQ(filesIn(backupFolder()).size(), 1u);
}

TEST_F(BackupTest, NoDumpToolAnywhere) {
    test::TempDir empty;
    env.set("PATH", empty.str());
    auto r = BackupDB(app->storeSource());
    ASSERT_FALSE(r);
#ifdef _WIN32
    const std::string tool = "mysqldump.exe";
#else
    const std::string tool = "mysqldump";
#endif
    EXPECT_EQ(r.error().msg, tool + " tidak ditemukan. Backup hanya bisa jalan kalau MySQL client terpasang");
    EXPECT_TRUE(filesIn(backupFolder()).empty());
}

TEST_F(BackupTest, FailedBackupsLeaveNoFile) {
    KEL_NEEDS_MYSQL_TOOLS();
    // A database without tables: the dump has no table definition.
    const std::string emptyDb = cfg.DB.Database + "_kosong";
    ASSERT_TRUE(test::serverPool()->execText(fmt::format("CREATE DATABASE `{}`", emptyDb)));
    ASSERT_TRUE(test::serverPool()->execText(
        fmt::format("GRANT ALL PRIVILEGES ON `{}`.* TO '{}'@'127.0.0.1'", emptyDb, account)));
    env.set("KASIR_DB_NAME", emptyDb);
    auto r = BackupDB(app->storeSource());
    test::dropDatabase(emptyDb);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().msg.starts_with("backup tidak valid: tidak ada statement CREATE TABLE di " +
                                          backupFolder().string() + "/kasir-"))
        << r.error().msg;
    EXPECT_TRUE(filesIn(backupFolder()).empty());

    // A database the tool cannot reach: its own error text is reported.
    env.set("KASIR_DB_NAME", cfg.DB.Database + "_tidak_ada");
    r = BackupDB(app->storeSource());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().msg.starts_with("mysqldump gagal: ")) << r.error().msg;
    EXPECT_NE(r.error().msg.find("_tidak_ada"), std::string::npos) << r.error().msg;
    EXPECT_TRUE(filesIn(backupFolder()).empty());
}

// A file that passes every check made before the database is touched (a complete dump without a
// manifest, as older versions wrote) but fails while it loads: the data as it was comes back from
// the safety backup, whose name the message gives.
TEST_F(BackupTest, FailingRestoreNamesTheSafetyBackupAndPutsTheDataBack) {
    KEL_NEEDS_MYSQL_TOOLS();
    addBusinessData();
    const Snapshot before = snapshot(*store);
    writeFile(backupFolder() / "kasir-rusak.sql",
              "DROP TABLE IF EXISTS `penjualan`;\nCREATE TABLE ((( rusak;\n-- Dump completed on 2025-01-15 10:00:00\n");
    auto r = RestoreDB(app->storeSource(), (backupFolder() / "kasir-rusak.sql").string());
    ASSERT_FALSE(r);
    std::smatch m;
    const std::string msg = r.error().msg;
    ASSERT_TRUE(std::regex_match(msg, m, std::regex(R"(restore gagal \(data lama sudah tersimpan di (kasir-[^)]+\.sql)\): ([\s\S]+))")))
        << msg;
    EXPECT_TRUE(fs::exists(backupFolder() / m[1].str())) << m[1];
    EXPECT_NE(m[2].str().find("1064"), std::string::npos) << "the tool's own error text: " << m[2];
    EXPECT_TRUE(msg.ends_with("; data lama sudah dikembalikan")) << msg;
    EXPECT_EQ(snapshot(*store), before);
}

// A backup cut short — inside a statement, or cleanly between two tables — or changed after it was
// written is refused before the database is touched: the live data stays exactly as it was, and
// no safety backup is made. The same file whole restores.
TEST_F(BackupTest, TruncatedOrCorruptBackupsLeaveTheLiveDataAsItWas) {
    KEL_NEEDS_MYSQL_TOOLS();
    addBusinessData();
    for (int i = 2; i <= 60; ++i)
        exec(*store, "INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total) VALUES "
                     "('TRX-20250115-0001', ?, ?, 1000, 1, 1000)",
             {fmt::format("K{:03}", i), std::string("Barang ),( isi) 'kutip' \\' ; x\n-- Dump completed")});
    const Snapshot atBackup = snapshot(*store);
    auto made = BackupDB(app->storeSource());
    ASSERT_TRUE(made) << made.error().msg;
    const std::string whole = readFile(*made);
    changeBusinessData();
    const Snapshot live = snapshot(*store);

    const size_t manifestAt = whole.rfind("-- kelantra-manifest ");
    ASSERT_NE(manifestAt, std::string::npos) << "the program's own backup carries its manifest";
    const std::string body = whole.substr(0, manifestAt), manifest = whole.substr(manifestAt);
    const size_t items = whole.find("INSERT INTO `penjualan_item`");
    const size_t boundary = whole.find("-- Table structure for table `pembelian`");
    const size_t sale = whole.find("'TRX-20250115-0001'", whole.find("INSERT INTO `penjualan` "));
    ASSERT_NE(items, std::string::npos);
    ASSERT_NE(boundary, std::string::npos);
    ASSERT_NE(sale, std::string::npos);
    std::string changed = whole;
    changed[sale + 2] = 'X';  // TRX- becomes TXX-, same length

    struct Case {
        const char* name;
        std::string text;
        std::string why;
    } cases[] = {
        {"kasir-potong-tengah.sql", whole.substr(0, items + 60), "penutup mysqldump tidak ada, file terpotong"},
        {"kasir-potong-batas.sql", whole.substr(0, boundary), "penutup mysqldump tidak ada, file terpotong"},
        {"kasir-potong-manifest-utuh.sql", body.substr(0, boundary) + manifest, "penutup mysqldump tidak ada, file terpotong"},
        {"kasir-diubah.sql", changed, "checksum tidak cocok, isi berubah"},
        {"kasir-tanpa-penutup.sql", body.substr(0, body.rfind("-- Dump completed")),
         "penutup mysqldump tidak ada, file terpotong"},
        {"kasir-manifest-rusak.sql", body + "-- kelantra-manifest {rusak\n", "manifest rusak"},
    };
    const auto filesBefore = filesIn(backupFolder()).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(backupFolder() / c.name, c.text);
        auto r = RestoreDB(app->storeSource(), c.name);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, "file backup tidak utuh (" + c.why + "); database tidak diubah");
        EXPECT_EQ(snapshot(*store), live);
    }
    EXPECT_EQ(filesIn(backupFolder()).size(), filesBefore + std::size(cases)) << "no safety backup was made";

    // A whole backup without a manifest (an older version's) still restores, exactly.
    writeFile(backupFolder() / "kasir-lama.sql", body);
    auto old = RestoreDB(app->storeSource(), "kasir-lama.sql");
    ASSERT_TRUE(old) << old.error().msg;
    EXPECT_EQ(snapshot(*store), atBackup);
}

// A restore ends with exactly the backup's tables: one the backup does not hold is gone afterwards
// rather than left beside the restored ones.
TEST_F(BackupTest, RestoreLeavesOnlyTheBackupsTables) {
    KEL_NEEDS_MYSQL_TOOLS();
    addBusinessData();
    auto made = BackupDB(app->storeSource());
    ASSERT_TRUE(made) << made.error().msg;
    const Snapshot atBackup = snapshot(*store);
    exec(*store, "CREATE TABLE tambahan (a INT PRIMARY KEY)");
    exec(*store, "INSERT INTO tambahan VALUES (1)");
    auto r = RestoreDB(app->storeSource(), *made);
    ASSERT_TRUE(r) << r.error().msg;
    EXPECT_EQ(snapshot(*store), atBackup);
}

// Sales after restoring a backup taken earlier the same day continue after the highest number this
// PC issued, not after the backup's: the numbers of the receipts printed since are never issued
// again, also after the program starts anew.
TEST_F(BackupTest, SaleNumbersAreNeverIssuedTwiceAfterARestore) {
    KEL_NEEDS_MYSQL_TOOLS();
    test::ClockGuard clk(2025, 1, 15, 10, 0, 0);
    auto sell = [](App& a) {
        Transaction t = test::seededCart({test::line("001234", 1, 3500)});
        OpOutcome out;
        {
            test::StdoutCapture quiet;  // the receipt's log line
            out = operations().call(a, "PayAndPrint", json::array({toJSON(t)}));
        }
        EXPECT_TRUE(out.body.contains("result")) << out.body.dump();
        return out.body.contains("result") ? out.body["result"]["no"].get<std::string>() : std::string();
    };
    EXPECT_EQ(sell(*app), "TRX-20250115-0001");
    auto made = BackupDB(app->storeSource());
    ASSERT_TRUE(made) << made.error().msg;
    EXPECT_EQ(sell(*app), "TRX-20250115-0002");
    EXPECT_EQ(sell(*app), "TRX-20250115-0003");

    auto restored = operations().call(*app, "RestoreDB", json::array({*made}));
    ASSERT_TRUE(restored.body.contains("result")) << restored.body.dump();
    auto st = app->db();
    ASSERT_TRUE(st);
    auto n = (*st)->DB().queryRow("SELECT COUNT(*) FROM penjualan");
    ASSERT_TRUE(n && *n);
    EXPECT_EQ((*n)->i64(0), 1) << "the backup's one sale";
    EXPECT_EQ(sell(*app), "TRX-20250115-0004");

    // The program ends and starts again; the backup is restored once more.
    app.reset();
    app = std::make_unique<App>();
    ASSERT_TRUE(operations().call(*app, "RestoreDB", json::array({*made})).body.contains("result"));
    EXPECT_EQ(sell(*app), "TRX-20250115-0005");
    EXPECT_EQ(readFile(data.path() / "nomor-penjualan"), "5\n");
}

// A restore runs alone: it waits for the operations already running, and none starts meanwhile.
TEST_F(BackupTest, RestoreRunsAlone) {
    auto running = app->izinOperasi(false);
    ASSERT_TRUE(running);
    std::atomic<bool> granted{false};
    std::thread restore([&] {
        auto alone = app->izinOperasi(true);
        EXPECT_TRUE(alone) << alone.error().msg;
        granted = true;
    });
    // Until the restore waits: then a new operation is refused, with the reason.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    json body;
    do {
        body = operations().call(*app, "GetVersi", json::array()).body;
    } while (body.contains("result") && std::chrono::steady_clock::now() < until);
    EXPECT_EQ(body.value("error", ""), "database sedang dipulihkan dari backup; tunggu sampai selesai lalu coba lagi");
    EXPECT_FALSE(granted) << "the running operation has not ended yet";
    { auto done = std::move(*running); }
    restore.join();
    EXPECT_TRUE(granted);
    EXPECT_TRUE(operations().call(*app, "GetVersi", json::array()).body.contains("result")) << "all is open again";
}

TEST_F(BackupTest, BridgeAnswersBackupOperations) {
    KEL_NEEDS_MYSQL_TOOLS();
    addBusinessData();
    auto made = BackupDB(app->storeSource());
    ASSERT_TRUE(made) << made.error().msg;
    auto list = ListBackups();
    ASSERT_TRUE(list) << list.error().msg;
    ASSERT_EQ(list->size(), 1u);
    json j = toJSON((*list)[0]);
    EXPECT_EQ(j["path"], *made);
    EXPECT_EQ(j["database"], "");
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"nama", "path", "sizeKb", "waktu", "database", "pengaman"}));
    EXPECT_EQ(j["pengaman"], false);
}

TEST(ListBackups, OrderFilterAndSize) {
    test::TempDir data;
    test::EnvGuard env;
    env.set("KASIR_DATA_DIR", data.str());
    auto none = ListBackups();
    ASSERT_TRUE(none) << none.error().msg;
    EXPECT_TRUE(none->empty()) << "a missing backup folder is an empty list";

    const fs::path dir = data.path() / "backup";
    struct File {
        std::string name;
        size_t size;
        int hour;  // modification time on 2025-01-15
    } files[] = {
        {"kasir-20250115-080000.000-1.sql", 2047, 8},
        {"kasir-20250115-083000.000-5-pengaman.sql", 3072, 10},
        {"notes.SQL", 1024, 11},
        {"kasir-20250115-090000.000-2.sql", 0, 9},
        {"kasir-20250115-100000.000-3.sql.bak", 10, 12},
        {"catatan.txt", 10, 13},
    };
    for (const auto& f : files) {
        writeFile(dir / f.name, std::string(f.size, 'x'));
        auto tp = fromLocal(2025, 1, 15, f.hour, 5, 9);
        fs::last_write_time(dir / f.name, std::chrono::file_clock::from_sys(tp));
    }
    fs::create_directories(dir / "folder.sql");

    auto got = ListBackups();
    ASSERT_TRUE(got) << got.error().msg;
    struct Want {
        std::string name;
        int64_t sizeKb;
        std::string waktu;
        bool pengaman;
    } want[] = {
        {"notes.SQL", 1, "2025-01-15 11:05:09", false},
        {"kasir-20250115-083000.000-5-pengaman.sql", 3, "2025-01-15 10:05:09", true},
        {"kasir-20250115-090000.000-2.sql", 0, "2025-01-15 09:05:09", false},
        {"kasir-20250115-080000.000-1.sql", 1, "2025-01-15 08:05:09", false},
    };
    ASSERT_EQ(got->size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ((*got)[i].Nama, want[i].name);
        EXPECT_EQ((*got)[i].Path, (dir / want[i].name).string());
        EXPECT_EQ((*got)[i].SizeKB, want[i].sizeKb) << want[i].name;
        EXPECT_EQ((*got)[i].Waktu, want[i].waktu);
        EXPECT_EQ((*got)[i].Database, "");
        EXPECT_EQ((*got)[i].Pengaman, want[i].pengaman) << want[i].name;
    }
}

TEST(BackupFiles, TableDefinitionCheck) {
    test::TempDir dir;
    const std::string longLine(5u << 20, 'x');
    struct Case {
        const char* name;
        std::string text;
        bool want;
    } cases[] = {
        {"later-line", "-- dump\nDROP TABLE IF EXISTS `a`;\nCREATE TABLE `a` (x int);\n", true},
        {"last-line-without-feed", "-- dump\n/*!40101 SET x */; CREATE TABLE `a` (x int)", true},
        {"none", "-- dump\nINSERT INTO a VALUES (1);\n", false},
        {"lower-case-only", "create table a (x int);\n", false},
        {"split-over-lines", "CREATE\nTABLE a (x int);\n", false},
        {"after-too-long-line", longLine + "\nCREATE TABLE a (x int);\n", false},
        {"long-line-but-found-first", "CREATE TABLE a (x int);\n" + longLine + "\n", true},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        writeFile(dir.path() / c.name, c.text);
        EXPECT_EQ(isiPunyaCreateTable((dir.path() / c.name).string()), c.want) << c.name;
    }
    EXPECT_FALSE(isiPunyaCreateTable((dir.path() / "missing.sql").string()));
}

TEST(BackupFiles, NewNamesAreNeverReused) {
    test::TempDir dir;
    test::ClockGuard clk(2025, 1, 15, 10, 30, 45);
    std::vector<std::string> made;
    for (int i = 0; i < 20; ++i) {
        auto p = namaBackupBaru(dir.str());
        ASSERT_TRUE(p) << p.error().msg;
        EXPECT_TRUE(fs::path(*p).filename().string().starts_with("kasir-20250115-103045.")) << *p;
        EXPECT_EQ(fs::file_size(*p), 0u);
        made.push_back(*p);
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());
    EXPECT_FALSE(namaBackupBaru((dir.path() / "tidak-ada").string()));
}

TEST(BackupTools, SearchOrder) {
    test::TempDir prog, pathDir;
    test::EnvGuard env;
    env.set("PATH", pathDir.str());
    auto tool = [](const fs::path& p) { writeFile(p, "#!/bin/sh\n", fs::perms::owner_all); };
    const fs::path inMysqlBin = prog.path() / "mysql" / "bin" / "mysqldump";
    const fs::path inBin = prog.path() / "bin" / "mysqldump";
    const fs::path onPath = pathDir.path() / "mysqldump";

    auto r = cariMySQLTool("mysqldump", prog.str());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "mysqldump tidak ditemukan. Backup hanya bisa jalan kalau MySQL client terpasang");

    // A folder of the tool's name does not count.
    fs::create_directories(inBin);
    tool(onPath);
    EXPECT_EQ(cariMySQLTool("mysqldump", prog.str()).value_or(""), onPath.string());
    fs::remove(inBin);
    tool(inBin);
    EXPECT_EQ(cariMySQLTool("mysqldump", prog.str()).value_or(""), inBin.string());
    tool(inMysqlBin);
    EXPECT_EQ(cariMySQLTool("mysqldump", prog.str()).value_or(""), inMysqlBin.string());
    // The MariaDB installed beside the program on Windows comes first.
    const fs::path inMariadbBin = prog.path() / "mariadb" / "bin" / "mysqldump";
    tool(inMariadbBin);
    EXPECT_EQ(cariMySQLTool("mysqldump", prog.str()).value_or(""), inMariadbBin.string());
}

// The child tells what it received: the arguments as it got them, a variable, its standard input.
// On Linux it is /bin/sh; on Windows tests/support/child_main.cpp, whose C runtime splits the
// command line the program wrote back into arguments.
TEST(ChildProcess, ArgumentsEnvironmentInputAndExit) {
    test::TempDir dir;
    writeFile(dir.path() / "in.txt", "isi masukan");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        bool withInput;
        int exitCode, signal;
        std::string stderrText;
    };
#ifdef _WIN32
    const std::string program = KEL_TEST_CHILD;
    const std::vector<std::string> exit3{"exit", "3"};
    const Case cases[] = {
        // Arguments reach the child literally: quotes, backslashes before quotes and at the end,
        // blanks, shell characters and letters beyond ASCII.
        {"args", {"args", "a b", "'c'", "\"kutip\"", "a\\\"b", "akhir\\", "C:\\Program Files\\", "%PATH%", "; del x", "", "Dédé"},
         {}, false, 0, 0, "a b|'c'|\"kutip\"|a\\\"b|akhir\\|C:\\Program Files\\|%PATH%|; del x||Dédé|"},
        {"env", {"env", "MYSQL_PWD"}, {{"MYSQL_PWD", "p@ss word"}}, false, 0, 0, "p@ss word"},
        {"stdin", {"stdin"}, {}, true, 0, 0, "isi masukan"},
        {"no-stdin", {"stdin"}, {}, false, 0, 0, ""},
        {"stdout-unused", {"exit", "3"}, {}, false, 3, 0, "salah\n"},
        // A child that dies of an exception ends with its status code.
        {"crash", {"crash"}, {}, false, static_cast<int>(0xC0000005u), 0, ""},
    };
#else
    const std::string program = "/bin/sh";
    const std::vector<std::string> exit3{"-c", "exit 3"};
    const Case cases[] = {
        // Arguments reach the child literally: no shell splits or expands them.
        {"args", {"-c", "printf '%s|' \"$@\" >&2", "sh", "a b", "'c'", "$HOME", "; rm -rf x"}, {}, false, 0, 0,
         "a b|'c'|$HOME|; rm -rf x|"},
        {"env", {"-c", "printf %s \"$MYSQL_PWD\" >&2"}, {{"MYSQL_PWD", "p@ss word"}}, false, 0, 0, "p@ss word"},
        {"stdin", {"-c", "cat >&2"}, {}, true, 0, 0, "isi masukan"},
        {"no-stdin", {"-c", "cat >&2"}, {}, false, 0, 0, ""},
        {"stdout-unused", {"-c", "echo keluar; echo salah >&2; exit 3"}, {}, false, 3, 0, "salah\n"},
        {"signal", {"-c", "kill -TERM $$"}, {}, false, -1, SIGTERM, ""},
    };
#endif
    for (const auto& c : cases) {
        auto in = c.withInput ? platform::openForReading((dir.path() / "in.txt").string()) : Result<platform::Fd>(platform::Fd{});
        ASSERT_TRUE(in) << c.what;
        auto r = platform::runProcess({program, c.args, c.env, c.withInput ? in->get() : -1});
        ASSERT_TRUE(r) << c.what << ": " << r.error().msg;
        EXPECT_EQ(r->exitCode, c.exitCode) << c.what;
        EXPECT_EQ(r->signal, c.signal) << c.what;
        EXPECT_EQ(r->stderrText, c.stderrText) << c.what;
        EXPECT_EQ(r->ok(), c.exitCode == 0 && c.signal == 0) << c.what;
    }
    auto failed = platform::runProcess({program, exit3, {}, -1});
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->failureText(), "exit status 3");
#ifdef _WIN32
    auto crashed = platform::runProcess({program, {"crash"}, {}, -1});
    ASSERT_TRUE(crashed);
    EXPECT_EQ(crashed->failureText(), "exit status 0xC0000005");
#endif

    auto missing = platform::runProcess({(dir.path() / "tidak-ada").string(), {}, {}, -1});
    EXPECT_FALSE(missing);
}

#ifdef _WIN32
// A child started to run beside the program (the shop's database server) is asked to stop through
// the named event a MariaDB server waits on, and belongs to the program's job: when the program
// ends, however it ends, so does the child.
TEST(ChildProcess, StartedChildStopsOnRequestAndEndsWithTheProgram) {
    auto server = platform::startProcess({KEL_TEST_CHILD, {"server"}, {}, -1});
    ASSERT_TRUE(server) << server.error().msg;
    EXPECT_FALSE(platform::waitProcessEnd(*server, std::chrono::milliseconds(200)));
    EXPECT_FALSE(platform::requestStop("MySQLShutdown0"));  // no such event
    // The child makes its event once it runs; until then the request has nobody to reach.
    bool asked = false;
    for (int i = 0; i < 100 && !asked; ++i) {
        asked = platform::requestStop(fmt::format("MySQLShutdown{}", *server));
        if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(platform::waitProcessEnd(*server, std::chrono::seconds(10)));
    EXPECT_FALSE(platform::processRunning(*server));

    // A program that started a child of its own is ended outright: its child goes with it.
    test::TempDir dir;
    const std::string pidFile = (dir.path() / "kind.pid").string();
    auto parent = platform::startProcess({KEL_TEST_CHILD, {"parent", pidFile}, {}, -1});
    ASSERT_TRUE(parent) << parent.error().msg;
    int child = 0;
    for (int i = 0; i < 200 && child == 0; ++i) {
        std::ifstream(pidFile) >> child;
        if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(child, 0);
    EXPECT_TRUE(platform::processRunning(child));
    EXPECT_TRUE(platform::stopProcess(*parent, std::chrono::seconds(10)));
    EXPECT_TRUE(platform::waitProcessEnd(child, std::chrono::seconds(10))) << "the child outlived its program";
}
#endif

}  // namespace
}  // namespace kel
