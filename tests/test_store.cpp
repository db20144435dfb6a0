/*
 * Integration tests of OpenStore against a live MySQL server, each on a fresh database from
 * test::freshConfig that is dropped at the end. They check that opening creates the schema and
 * first-run rows, and that openings at the same moment or repeated openings neither double seeded
 * data nor repeat upgrades. They also check that an older schema is upgraded column by column with
 * its progress printed to stdout, and that bad Config values or a bad KASIR_ADMIN_PIN are refused
 * with fixed messages. The last test drives applyStockChange inside a transaction and reads back
 * the product row and the mutasi_stok ledger.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/pin.hpp"
#include "store/stok.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

// Runs a query expected to yield one row and returns its first column as a 64-bit integer. A
// failed query or an empty result records a test failure and returns -1, which never matches a
// wanted count.
int64_t count(Store& s, const std::string& sql) {
    auto r = s.DB().queryRow(sql);
    EXPECT_TRUE(r && *r) << (r ? "" : r.error().msg);
    return r && *r ? (*r)->i64(0) : -1;
}

// One SQL query paired with the number its first column must hold.
struct CountCase {
    const char* sql;
    int64_t want;
};

TEST(Store, NewDatabaseGetsSchemaAndSeed) {
    test::EnvGuard env;
    // With the variable unset, the seeded administrator gets an empty PIN, as the users check
    // below expects.
    env.set("KASIR_ADMIN_PIN", std::nullopt);
    Config c = test::freshConfig("seed");
    const std::string base = c.DB.Database;
    // So the wanted name is the original plus "_x_".
    c.DB.Database += " x!";  // a blank and an exclamation mark are replaced by "_"
    auto opened = OpenStore(c);
    ASSERT_TRUE(opened) << opened.error().msg;
    Store& s = **opened;
    // Info reports the name actually used, after the replacement.
    const std::string name = s.Info().Database;
    EXPECT_EQ(name, base + "_x_");

    // The seeded catalogue keeps a fixed rule: every purchase price is 0.82 of the selling price,
    // every minimum stock is 10, and all products share one creation time.
    const CountCase cases[] = {
        {"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()", 32},
        {"SELECT COUNT(*) FROM produk", 22},
        {"SELECT COUNT(*) FROM settings", 7},
        {"SELECT COUNT(*) FROM users WHERE username = 'kasir' AND role = 'ADMIN' AND pin = ''", 1},
        {"SELECT COUNT(*) FROM users", 1},
        {"SELECT COUNT(*) FROM level_harga", 3},
        {"SELECT COUNT(*) FROM level_pelanggan lp JOIN level_harga lh ON lh.id = lp.harga_level_id WHERE "
         "(lp.kode, lh.kode) IN (('REGULER','ECERAN'),('MEMBER','GROSIR'),('GOLD','GOLD'))", 3},
        {"SELECT COUNT(*) FROM supplier", 2},
        {"SELECT COUNT(*) FROM pelanggan p JOIN level_pelanggan l ON l.id = p.level_id WHERE "
         "(p.kode, l.kode) IN (('PL-0001','REGULER'),('PL-0002','MEMBER'),('PL-0003','GOLD'))", 3},
        {"SELECT COUNT(*) FROM aturan_poin WHERE rupiah_per_poin = 10000 AND poin_per_rupiah = 100 AND aktif = 1", 1},
        {"SELECT COUNT(*) FROM produk WHERE ABS(harga_beli - 0.82 * harga_jual) > 1e-9 OR stok_min <> 10", 0},
        {"SELECT COUNT(*) FROM produk WHERE kode = '001252' AND stok = 19 AND satuan = 'Kaleng'", 1},
        {"SELECT COUNT(DISTINCT created_at) FROM produk", 1},
        // Codes and names compare without regard to letter case, but trailing blanks count.
        {"SELECT COUNT(*) FROM produk WHERE kode = '001234' AND nama = UPPER(nama)", 1},
        {"SELECT COUNT(*) FROM produk WHERE kode = '001234 '", 0},
    };
    for (const auto& cs : cases) EXPECT_EQ(count(s, cs.sql), cs.want) << cs.sql;

    // The expected order has level_id, aktif and wilayah_id after created_at rather than beside
    // the other customer fields.
    auto cols = s.DB().query("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                             "TABLE_NAME = 'pelanggan' ORDER BY ORDINAL_POSITION");
    ASSERT_TRUE(cols);
    std::vector<std::string> names;
    for (const auto& r : *cols) names.push_back(r.str(0));
    EXPECT_EQ(names, (std::vector<std::string>{"id", "kode", "nama", "telp", "alamat", "poin", "created_at", "level_id",
                                               "aktif", "wilayah_id"}));
    s.Close();
    // Dropping uses the replaced name read from Info, not the name that was put into the Config.
    test::dropDatabase(name);
}

// Several programs opening one new database at the same moment: each opens it, and it ends up with
// the schema and first-run data once (no upgrade runs twice, no seeded row is doubled).
TEST(Store, OpeningsAtTheSameMomentUpgradeOnce) {
    // Four threads open the same new database at once, with one shared Config.
    Config c = test::freshConfig("bersamaan");
    constexpr int kPrograms = 4;
    // Every slot starts as a failure, so a thread that never assigns its result still fails the
    // check below.
    std::vector<Result<StorePtr>> opened(kPrograms, fail("belum"));
    std::vector<std::thread> programs;
    // Each thread captures its index by value and writes only its own slot, so the vector needs no
    // lock; all threads are joined before any result is read.
    for (int i = 0; i < kPrograms; ++i) programs.emplace_back([&, i] { opened[i] = OpenStore(c); });
    for (auto& t : programs) t.join();
    for (int i = 0; i < kPrograms; ++i) ASSERT_TRUE(opened[i]) << i << ": " << opened[i].error().msg;
    // The counts are read through the first store alone, since all four opened the same database.
    Store& s = **opened[0];
    const CountCase cases[] = {
        {"SELECT COUNT(*) FROM produk", 22},
        {"SELECT COUNT(*) FROM settings", 7},
        {"SELECT COUNT(*) FROM users", 1},
        {"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'pelanggan' "
         "AND COLUMN_NAME = 'level_id'",
         1},
    };
    for (const auto& k : cases) EXPECT_EQ(count(s, k.sql), k.want) << k.sql;
    // Every opened store is closed, not just the one queried.
    for (auto& o : opened) (*o)->Close();
    test::dropDatabase(c.DB.Database);
}

// Reopening runs the seed again: seeded rows that are missing come back, rows a user changed are
// left alone, and sample products go only into an empty table.
TEST(Store, SeedRestoresMissingRowsButKeepsUserChanges) {
    Config c = test::freshConfig("reseed");
    auto first = OpenStore(c);
    ASSERT_TRUE(first) << first.error().msg;
    auto& db = (*first)->DB();
    // Keeping one product leaves the table non-empty, and that is what keeps the samples from
    // returning.
    ASSERT_TRUE(db.exec("DELETE FROM produk WHERE kode <> '001234'"));
    ASSERT_TRUE(db.exec("DELETE FROM supplier WHERE kode = 'SUP-0001'"));
    ASSERT_TRUE(db.exec("UPDATE supplier SET nama = 'Nama Baru' WHERE kode = 'SUP-0002'"));
    ASSERT_TRUE(db.exec("UPDATE settings SET v = 'TOKO BARU' WHERE k = 'nama_toko'"));
    ASSERT_TRUE(db.exec("DELETE FROM settings WHERE k = 'npwp'"));
    // REGULER is pointed at a different price level; the seed must keep that choice.
    ASSERT_TRUE(db.exec("UPDATE level_pelanggan SET harga_level_id = (SELECT id FROM level_harga WHERE kode = 'GOLD') "
                        "WHERE kode = 'REGULER'"));
    // A NULL link, by contrast, is filled again with the seeded GROSIR level, as the check below
    // shows.
    ASSERT_TRUE(db.exec("UPDATE level_pelanggan SET harga_level_id = NULL WHERE kode = 'MEMBER'"));
    (*first)->Close();

    auto second = OpenStore(c);
    ASSERT_TRUE(second) << second.error().msg;
    Store& s = **second;
    const CountCase cases[] = {
        {"SELECT COUNT(*) FROM produk", 1},  // a non-empty product table gets no samples
        {"SELECT COUNT(*) FROM supplier WHERE kode = 'SUP-0001'", 1},
        {"SELECT COUNT(*) FROM supplier WHERE kode = 'SUP-0002' AND nama = 'Nama Baru'", 1},
        {"SELECT COUNT(*) FROM settings WHERE k = 'nama_toko' AND v = 'TOKO BARU'", 1},
        {"SELECT COUNT(*) FROM settings WHERE k = 'npwp'", 1},
        {"SELECT COUNT(*) FROM level_pelanggan lp JOIN level_harga lh ON lh.id = lp.harga_level_id "
         "WHERE lp.kode = 'REGULER' AND lh.kode = 'GOLD'", 1},
        {"SELECT COUNT(*) FROM level_pelanggan lp JOIN level_harga lh ON lh.id = lp.harga_level_id "
         "WHERE lp.kode = 'MEMBER' AND lh.kode = 'GROSIR'", 1},
        {"SELECT COUNT(*) FROM aturan_poin", 1},
        {"SELECT COUNT(*) FROM users", 1},
    };
    for (const auto& cs : cases) EXPECT_EQ(count(s, cs.sql), cs.want) << cs.sql;
    s.Close();
    test::dropDatabase(c.DB.Database);
}

// The admin PIN is taken from KASIR_ADMIN_PIN when the database is first seeded, and it is stored
// in a form isPinHash accepts rather than as the four digits.
TEST(Store, AdministratorPinComesFromTheInstallation) {
    {
        test::EnvGuard env;
        env.set("KASIR_ADMIN_PIN", "4821");
        Config c = test::freshConfig("pin");
        auto s = OpenStore(c);
        ASSERT_TRUE(s) << s.error().msg;
        auto row = (*s)->DB().queryRow("SELECT pin FROM users WHERE username = 'kasir'");
        ASSERT_TRUE(row && *row);
        const std::string stored = (*row)->str(0);
        EXPECT_TRUE(isPinHash(stored)) << stored;
        EXPECT_TRUE(verifyPin(stored, "4821"));
        // A one-digit change must fail, so the stored value depends on the whole PIN.
        EXPECT_FALSE(verifyPin(stored, "4822"));
        (*s)->Close();
        test::dropDatabase(c.DB.Database);
    }
    // Letters, three digits, five digits and an empty string are each refused. An empty value is
    // set here, unlike the unset variable in the seeding test, which gives an empty PIN.
    for (const char* bad : {"12a4", "123", "12345", ""}) {
        test::EnvGuard env;
        env.set("KASIR_ADMIN_PIN", std::string(bad));
        Config c = test::freshConfig("badpin");
        auto s = OpenStore(c);
        // ASSERT_FALSE ends the test at the first value that opens.
        ASSERT_FALSE(s) << bad;
        EXPECT_NE(s.error().msg.find("KASIR_ADMIN_PIN harus tepat 4 digit"), std::string::npos) << s.error().msg;
        // Cleanup runs for each refused value as well.
        test::dropDatabase(c.DB.Database);
    }
}

// An older database: no customer level/status/region columns, no purchase price on sale lines, no
// credit columns, and PINs stored in clear in a narrow column.
TEST(Store, OlderDatabaseIsUpgradedColumnByColumn) {
    // Builds by hand the tables of an older schema, then checks the upgrade, its printed log, and
    // that a third opening finds nothing left to do.
    Config c = test::freshConfig("old");
    {
        auto server = test::serverPool();
        // Made by an earlier version on this server: same character set and collation as today.
        ASSERT_TRUE(server->execText("CREATE DATABASE `" + c.DB.Database + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_nopad_ci"));
        // Every statement below names its table through this database prefix, so none of them
        // depends on a current database.
        const std::string use = "`" + c.DB.Database + "`.";
        const std::vector<std::string> old = {
            "CREATE TABLE " + use + "pelanggan (id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, kode VARCHAR(50) NOT NULL UNIQUE, "
            "nama VARCHAR(150) NOT NULL, telp VARCHAR(40) NOT NULL DEFAULT '', alamat VARCHAR(255) NOT NULL DEFAULT '', "
            "poin INT NOT NULL DEFAULT 0, created_at DATETIME NOT NULL)",
            "CREATE TABLE " + use + "settings (k VARCHAR(64) NOT NULL PRIMARY KEY, v TEXT NOT NULL)",
            "INSERT INTO " + use + "settings VALUES ('nama_toko','TOKO LAMA')",
            "CREATE TABLE " + use + "users (id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, username VARCHAR(50) NOT NULL UNIQUE, "
            "nama VARCHAR(150) NOT NULL, pin VARCHAR(10) NOT NULL DEFAULT '', role VARCHAR(20) NOT NULL DEFAULT 'KASIR', "
            "aktif TINYINT NOT NULL DEFAULT 1)",
            "INSERT INTO " + use + "users (username, nama, pin, role) VALUES ('kasir','Lama','1234','ADMIN'), ('b','B','','KASIR')",
            "CREATE TABLE " + use + "penjualan (id VARCHAR(32) NOT NULL PRIMARY KEY, no VARCHAR(32) NOT NULL, waktu DATETIME NOT NULL, "
            "tanggal DATE NOT NULL, kasir VARCHAR(50) NOT NULL, shift VARCHAR(20) NOT NULL, pelanggan_id BIGINT NULL, "
            "pelanggan_nama VARCHAR(150) NOT NULL DEFAULT '', metode VARCHAR(20) NOT NULL, subtotal DOUBLE NOT NULL DEFAULT 0, "
            "diskon DOUBLE NOT NULL DEFAULT 0, ppn DOUBLE NOT NULL DEFAULT 0, total DOUBLE NOT NULL DEFAULT 0, "
            "bayar DOUBLE NOT NULL DEFAULT 0, kembali DOUBLE NOT NULL DEFAULT 0, status VARCHAR(20) NOT NULL DEFAULT 'SELESAI')",
            "CREATE TABLE " + use + "penjualan_item (id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, penjualan_id VARCHAR(32) NOT NULL, "
            "kode VARCHAR(50) NOT NULL, nama VARCHAR(200) NOT NULL, satuan VARCHAR(20) NOT NULL DEFAULT 'Pcs', "
            "harga DOUBLE NOT NULL DEFAULT 0, qty DOUBLE NOT NULL DEFAULT 1, disc DOUBLE NOT NULL DEFAULT 0, "
            "total DOUBLE NOT NULL DEFAULT 0)",
            "CREATE TABLE " + use + "pembelian (id VARCHAR(32) NOT NULL PRIMARY KEY, no VARCHAR(32) NOT NULL, waktu DATETIME NOT NULL, "
            "tanggal DATE NOT NULL, supplier_id BIGINT NULL, supplier_nama VARCHAR(150) NOT NULL DEFAULT '', "
            "status VARCHAR(20) NOT NULL DEFAULT 'DRAFT', subtotal DOUBLE NOT NULL DEFAULT 0, diskon DOUBLE NOT NULL DEFAULT 0, "
            "ppn DOUBLE NOT NULL DEFAULT 0, total DOUBLE NOT NULL DEFAULT 0, catatan VARCHAR(255) NOT NULL DEFAULT '', "
            "created_at DATETIME NOT NULL)",
            "CREATE TABLE " + use + "produk (kode VARCHAR(50) NOT NULL PRIMARY KEY, barcode VARCHAR(64) NOT NULL DEFAULT '', "
            "nama VARCHAR(200) NOT NULL, kategori_id BIGINT NULL, satuan VARCHAR(20) NOT NULL DEFAULT 'Pcs', "
            "harga_beli DOUBLE NOT NULL DEFAULT 0, harga_jual DOUBLE NOT NULL DEFAULT 0, stok DOUBLE NOT NULL DEFAULT 0, "
            "stok_min DOUBLE NOT NULL DEFAULT 0, aktif TINYINT NOT NULL DEFAULT 1, created_at DATETIME NOT NULL, "
            "updated_at DATETIME NOT NULL)",
            "INSERT INTO " + use + "produk (kode, nama, harga_beli, harga_jual, created_at, updated_at) VALUES "
            "('001234','Mi',2870,3500,NOW(),NOW()), ('001235','Teh',3280,4000,NOW(),NOW())",
            "INSERT INTO " + use + "penjualan (id, no, waktu, tanggal, kasir, shift, metode) VALUES "
            "('TRX-20240101-0001','TRX-20240101-0001','2024-01-01 10:00:00','2024-01-01','Sari','Pagi','TUNAI')",
            // Two lines of products that will exist (after seeding) and one of a product that never will.
            "INSERT INTO " + use + "penjualan_item (penjualan_id, kode, nama, harga, qty, total) VALUES "
            "('TRX-20240101-0001','001234','Mi',3500,2,7000), ('TRX-20240101-0001','001235','Teh',4000,1,4000), "
            "('TRX-20240101-0001','HILANG','Lama',1000,1,1000)",
            // The ledger with an index of an earlier version that a wider one has replaced.
            "CREATE TABLE " + use + "mutasi_stok (id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, waktu DATETIME NOT NULL, "
            "tanggal DATE NOT NULL, kode VARCHAR(50) NOT NULL, delta DOUBLE NOT NULL, saldo DOUBLE NOT NULL, "
            "ref_type VARCHAR(20) NOT NULL, ref_id VARCHAR(32) NOT NULL DEFAULT '', catatan VARCHAR(255) NOT NULL DEFAULT '', "
            "KEY idx_mutasi_tanggal (tanggal), KEY idx_mutasi_kode (kode), KEY idx_mutasi_ref (ref_type, ref_id), "
            "KEY idx_mutasi_kode_waktu (kode, waktu))",
        };
        for (const auto& sql : old) ASSERT_TRUE(server->execText(sql)) << sql;
        server->close();
    }

    // Everything the upgrade prints between here and finish() is captured and compared whole, so
    // both the message text and the order of the steps are fixed by the expectation below.
    test::StdoutCapture out;
    auto s2 = OpenStore(c);
    const std::string printed = out.finish();
    ASSERT_TRUE(s2) << s2.error().msg;
    // Lines of a product that no longer exists stay 0 and are not counted. The indexes a large shop
    // needs are added, the search keys and the sales summaries are made for the rows already
    // there, and the log says so.
    EXPECT_EQ(printed,
              "[migrasi] penjualan.urut ditambahkan; pada data besar ini bisa makan waktu beberapa menit\n"
              "[migrasi] indeks penjualan_item.idx_pj_item_hb dibuat; pada data besar ini bisa makan waktu beberapa menit\n"
              "[migrasi] indeks produk.idx_produk_stok dibuat; pada data besar ini bisa makan waktu beberapa menit\n"
              "[migrasi] harga_beli diisi pada 2 baris penjualan_item lama\n"
              "[migrasi] data turunan cari dibangun ulang; pada data besar ini bisa makan waktu beberapa menit\n"
              "[migrasi] data turunan cari selesai dibangun\n"
              "[migrasi] data turunan rekap dibangun ulang; pada data besar ini bisa makan waktu beberapa menit\n"
              "[migrasi] data turunan rekap selesai dibangun\n");
    Store& st = **s2;

    // Rows come back in insertion order. The two lines of known products take their product's
    // harga_beli, 2870 and 3280, while the HILANG line matches no product and keeps 0.
    auto hb = st.DB().query("SELECT kode, harga_beli FROM penjualan_item ORDER BY id");
    ASSERT_TRUE(hb);
    ASSERT_EQ(hb->size(), 3u);
    EXPECT_DOUBLE_EQ((*hb)[0].f64(1), 2870);
    EXPECT_DOUBLE_EQ((*hb)[1].f64(1), 3280);
    EXPECT_DOUBLE_EQ((*hb)[2].f64(1), 0);

    // 10 is three new columns each on pelanggan, penjualan and pembelian, plus harga_beli on
    // penjualan_item. The six index names on mutasi_stok include PRIMARY, and the older
    // idx_mutasi_kode_waktu must be gone. The one old sale gets urut 1 and TUNAI with nothing
    // paid. The pin column is widened to at least 255, user b's empty PIN stays empty, and
    // settings.v becomes mediumtext.
    const CountCase cols[] = {
        {"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
         "((TABLE_NAME = 'pelanggan' AND COLUMN_NAME IN ('level_id','aktif','wilayah_id')) OR "
         "(TABLE_NAME = 'penjualan' AND COLUMN_NAME IN ('cara_bayar','jatuh_tempo','dibayar')) OR "
         "(TABLE_NAME = 'pembelian' AND COLUMN_NAME IN ('cara_bayar','jatuh_tempo','dibayar')) OR "
         "(TABLE_NAME = 'penjualan_item' AND COLUMN_NAME = 'harga_beli'))", 10},
        {"SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME IN "
         "('idx_pelanggan_level','idx_pelanggan_aktif','idx_pelanggan_wilayah','idx_pembelian_jatempo','idx_penjualan_jatempo',"
         "'idx_pj_item_hb','uq_penjualan_kunci','idx_penjualan_urut','idx_hold_urut')", 9},
        {"SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
         "TABLE_NAME = 'mutasi_stok'", 6},
        {"SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
         "INDEX_NAME = 'idx_mutasi_kode_waktu'", 0},
        {"SELECT COUNT(*) FROM penjualan WHERE urut = 1", 1},
        {"SELECT CHARACTER_MAXIMUM_LENGTH >= 255 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
         "TABLE_NAME = 'users' AND COLUMN_NAME = 'pin'", 1},
        {"SELECT COUNT(*) FROM penjualan WHERE cara_bayar = 'TUNAI' AND dibayar = 0 AND jatuh_tempo IS NULL", 1},
        {"SELECT COUNT(*) FROM users WHERE username = 'b' AND pin = ''", 1},
        {"SELECT COUNT(*) FROM produk", 2},  // an existing catalogue gets no samples
        {"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'settings' "
         "AND COLUMN_NAME = 'v' AND DATA_TYPE = 'mediumtext'", 1},
    };
    for (const auto& cs : cols) EXPECT_EQ(count(st, cs.sql), cs.want) << cs.sql;

    // Upgraded columns stand in the order of the upgrades, after the old ones.
    auto order = st.DB().query("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                               "TABLE_NAME = 'penjualan' ORDER BY ORDINAL_POSITION DESC LIMIT 5");
    ASSERT_TRUE(order);
    ASSERT_EQ(order->size(), 5u);
    EXPECT_EQ((*order)[4].str(0), "cara_bayar");
    EXPECT_EQ((*order)[3].str(0), "jatuh_tempo");
    EXPECT_EQ((*order)[2].str(0), "dibayar");
    EXPECT_EQ((*order)[1].str(0), "kunci_permintaan");
    EXPECT_EQ((*order)[0].str(0), "urut");

    // The kasir's PIN, stored in clear as 1234 in the old table, must still verify after the
    // upgrade.
    auto pin = st.DB().queryRow("SELECT pin FROM users WHERE username = 'kasir'");
    ASSERT_TRUE(pin && *pin);
    EXPECT_TRUE(verifyPin((*pin)->str(0), "1234"));
    st.Close();

    // Nothing left to do on the next opening.
    test::StdoutCapture out3;
    auto s3 = OpenStore(c);
    EXPECT_EQ(out3.finish(), "");
    ASSERT_TRUE(s3);
    (*s3)->Close();
    test::dropDatabase(c.DB.Database);
}

TEST(Store, SettingsReadAndWrite) {
    auto s = test::openFreshStore("settings");
    ASSERT_TRUE(s);
    // A key that was never set reads as an empty string.
    EXPECT_EQ(s->Setting("belum_pernah"), "");
    ASSERT_TRUE(s->SetSetting("alamat", "Jl. Baru 1"));
    // Setting the same key twice replaces the value rather than failing on the existing key.
    ASSERT_TRUE(s->SetSetting("alamat", "Jl. Baru 2"));
    EXPECT_EQ(s->Setting("alamat"), "Jl. Baru 2");

    // SettingFloat reads the leading number and ignores the rest: "12%" gives 12, "  7.5x" skips
    // the blanks and gives 7.5, and "0,5" stops at the comma and gives 0. When no number can be
    // read at all, as with "abc", "" or ".", the 0.11 default comes back.
    const std::pair<const char*, double> cases[] = {
        {"0.11", 0.11}, {"12%", 12}, {"0,5", 0}, {"abc", 0.11}, {"", 0.11}, {"  7.5x", 7.5}, {"-2", -2}, {".", 0.11},
    };
    for (const auto& [text, want] : cases) {
        ASSERT_TRUE(s->SetSetting("ppn_rate", text));
        EXPECT_DOUBLE_EQ(s->SettingFloat("ppn_rate", 0.11), want) << "'" << text << "'";
    }
    // The name is read before Close, for the drop that follows.
    const std::string name = s->Info().Database;
    s->Close();
    test::dropDatabase(name);
}

// The character set is spliced into CREATE DATABASE and the name reaches the MySQL tools as an
// argument: only known character sets, and no name that reads as an option; a port is one a
// server can listen on.
TEST(Store, UnknownCharsetsAndOptionLikeNamesAreRefusedBeforeConnecting) {
    // Each case either opens, when want is empty, or must fail with exactly want.
    struct Case {
        const char* name;
        std::string charset, database, want;  // want empty: opens
        int port = 0;                          // 0: the test server's
    };
    // utf8mb3 and utf8mb4 are accepted, and an empty charset is accepted too. latin1, and anything
    // carrying extra SQL, are refused with a message that quotes the value. Ports -1 and 65536
    // both fall outside 1 to 65535.
    const std::vector<Case> cases = {
        {"SQL after the charset", "utf8mb4 COLLATE utf8mb4_bin; DROP DATABASE mysql; --", "",
         "charset database \"utf8mb4 COLLATE utf8mb4_bin; DROP DATABASE mysql; --\" tidak dikenal: pakai utf8mb4"},
        {"a charset without unicode collations", "latin1", "", "charset database \"latin1\" tidak dikenal: pakai utf8mb4"},
        {"a name that is an option", "utf8mb4", "--all-databases", "nama database tidak boleh diawali tanda \"-\""},
        {"port 0 after loading", "utf8mb4", "", "Port harus antara 1 dan 65535", -1},
        {"port past 65535", "utf8mb4", "", "Port harus antara 1 dan 65535", 65536},
        {"utf8mb3", "utf8mb3", "", ""},
        {"empty means utf8mb4", "", "", ""},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags each failure with the case name.
        SCOPED_TRACE(c.name);
        Config cfg = test::freshConfig("cs");
        cfg.DB.Charset = c.charset;
        // An empty database or a zero port keeps what freshConfig gave.
        if (!c.database.empty()) cfg.DB.Database = c.database;
        if (c.port) cfg.DB.Port = c.port;
        auto s = OpenStore(cfg);
        // A case that opens is closed and its database dropped before the next case runs.
        if (c.want.empty()) {
            ASSERT_TRUE(s) << s.error().msg;
            (void)(*s)->Close();
            test::dropDatabase(cfg.DB.Database);
            continue;
        }
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().msg, c.want);
    }
}

TEST(Store, UnreachableServerNamesHostPortAndUser) {
    Config c = test::freshConfig("down");
    c.DB.Port = 1;  // nothing listens there
    auto s = OpenStore(c);
    ASSERT_FALSE(s);
    // rfind with position 0 can only match at the very start, so this checks that the message
    // begins with host, port and user, whatever the server's error text after the dash says.
    EXPECT_EQ(s.error().msg.rfind("tidak bisa konek ke 127.0.0.1:1 sebagai root - ", 0), 0u) << s.error().msg;
}

}  // namespace
}  // namespace kel

namespace kel {
namespace {

TEST(StockRule, MovesBalanceWritesLedgerAndKeepsWhatIsNotGiven) {
    auto s = test::openFreshStore("stockrule");
    ASSERT_TRUE(s);
    // All three changes run in one transaction, committed before anything is read back.
    auto tx = s->DB().begin();
    ASSERT_TRUE(tx);
    // The fields are product code, change in stock, time, date, reference type, reference id and
    // note, as the ledger columns read below show. Seeded 001252 holds 19, so selling 21 leaves
    // -2.
    StockChange sale{"001252", -21, "2025-02-01 09:00:00", "2025-02-01", "PENJUALAN", "TRX-1", "Penjualan TRX-1"};
    ASSERT_EQ(applyStockChange(*tx, sale).value(), true);  // 19 - 21: no lower bound
    StockChange gone{"TIDAK-ADA", 5, "2025-02-01 09:00:00", "2025-02-01", "PEMBELIAN", "PB-1", "Terima pembelian PB-1"};
    // An unknown code gives false rather than an error, and writes no ledger row.
    ASSERT_EQ(applyStockChange(*tx, gone).value(), false);
    StockChange unitOnly{"001234", 10, "2025-02-01 09:00:00", "2025-02-01", "PEMBELIAN", "PB-1", "Terima pembelian PB-1"};
    // Only the unit is given for this purchase; the purchase price is left unset.
    unitOnly.satuan = "Dus";
    ASSERT_EQ(applyStockChange(*tx, unitOnly).value(), true);
    ASSERT_TRUE(tx->commit());

    // Ordered by code, row 0 is 001234 and row 1 is 001252.
    auto rows = s->DB().query("SELECT kode, stok, harga_beli, satuan FROM produk WHERE kode IN ('001252','001234') ORDER BY kode");
    ASSERT_TRUE(rows);
    // 510 is the seeded 500 plus the 10 received.
    EXPECT_DOUBLE_EQ((*rows)[0].f64(1), 510);
    EXPECT_DOUBLE_EQ((*rows)[0].f64(2), 3500 * 0.82);  // purchase price kept when only the unit is given
    EXPECT_EQ((*rows)[0].str(3), "Dus");
    EXPECT_DOUBLE_EQ((*rows)[1].f64(1), -2);
    auto ledger = s->DB().query("SELECT kode, delta, saldo, ref_type, ref_id, catatan, tanggal FROM mutasi_stok ORDER BY id");
    ASSERT_TRUE(ledger);
    // One row each for the two known codes.
    ASSERT_EQ(ledger->size(), 2u);  // nothing for the unknown code
    EXPECT_EQ((*ledger)[0].str(0), "001252");
    EXPECT_DOUBLE_EQ((*ledger)[0].f64(1), -21);
    // saldo holds the balance after the move, the same -2 that the product row shows.
    EXPECT_DOUBLE_EQ((*ledger)[0].f64(2), -2);
    EXPECT_EQ((*ledger)[0].str(5), "Penjualan TRX-1");
    EXPECT_EQ((*ledger)[1].str(3), "PEMBELIAN");
    const std::string name = s->Info().Database;
    s->Close();
    test::dropDatabase(name);
}

}  // namespace
}  // namespace kel
