/*
 * These tests run the database layer against a live server. The DbLayer fixture opens one fresh
 * store for the whole suite and drops its database at the end, so the tables each test creates
 * (t_types, t_tx, t_dl, t_baris) stay until teardown and carry distinct names. The tests cover
 * binding and reading every value type, local-time date text, commit and rollback, error messages
 * in the user's words, deadlock retry, the pool's connection limits, row-by-row reading with each,
 * and filling KEL_FIELDS records by column name. The Retry tests need no server and drive
 * db::retry and Retry::again with scripted errors.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "common/record.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

class DbLayer : public ::testing::Test {
protected:
    // Static, so one store and one database serve every test of the suite.
    static void SetUpTestSuite() { store_ = test::openFreshStore("dblayer"); }
    // The name is read before reset, because store_ is gone afterwards. The database is dropped
    // only after the store's own connections are closed.
    static void TearDownTestSuite() {
        if (!store_) return;
        const std::string name = store_->Info().Database;
        store_->Close();
        store_.reset();
        test::dropDatabase(name);
    }
    db::Pool& pool() { return store_->DB(); }
    static inline StorePtr store_;
};

TEST_F(DbLayer, BindsEveryTypeAndReadsItBack) {
    ASSERT_TRUE(pool().execText("CREATE TABLE t_types (i BIGINT NULL, d DOUBLE NULL, s TEXT NULL, dt DATETIME NULL, "
                                "dd DATE NULL, j JSON NULL)"));
    std::optional<int64_t> none;
    const std::string big(5000, 'x');  // longer than the first read buffer
    ASSERT_TRUE(pool().exec("INSERT INTO t_types VALUES (?,?,?,?,?,?)",
                            {int64_t(-9007199254740993LL), 0.1, big, "2025-01-15 08:09:10", "2025-01-15", R"({"a":[1,2]})"}));
    // The second row is all NULL, bound through several null forms: an empty optional<int64_t>,
    // nullptr and an empty optional<string>.
    ASSERT_TRUE(pool().exec("INSERT INTO t_types VALUES (?,?,?,?,?,?)", {none, nullptr, std::optional<std::string>{}, nullptr,
                                                                         nullptr, nullptr}));
    // SUM(1) gives a DECIMAL column to read as f64. ORDER BY i IS NULL sorts false before true, so
    // the filled row comes first.
    auto rows = pool().query("SELECT i, d, s, dt, dd, j, SUM(1) FROM t_types GROUP BY i, d, s, dt, dd, j ORDER BY i IS NULL");
    ASSERT_TRUE(rows) << rows.error().msg;
    ASSERT_EQ(rows->size(), 2u);
    const db::Row& a = (*rows)[0];
    EXPECT_EQ(a.i64(0), -9007199254740993LL);
    EXPECT_EQ(a.f64(1), 0.1);
    EXPECT_EQ(a.str(2), big);
    EXPECT_EQ(std::get<db::DateTime>(a.cell(3)).text(), "2025-01-15 08:09:10");
    EXPECT_EQ(std::get<db::DateTime>(a.cell(4)).text(), "2025-01-15");
    EXPECT_EQ(json::parse(a.str(5)), json::parse(R"({"a":[1,2]})"));
    EXPECT_EQ(a.f64(6), 1);  // SUM of integers is a DECIMAL on the wire
    const db::Row& b = (*rows)[1];
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(b.isNull(i)) << i;
    // str on a NULL cell gives "", even for a DATETIME column.
    EXPECT_EQ(b.str(3), "");
    EXPECT_FALSE(b.optI64(0).has_value());
}

TEST_F(DbLayer, DatesReadAsRfc3339InLocalTime) {
    test::EnvGuard env;
#ifdef _WIN32
    env.set("TZ", "WIB-7");  // Windows' C runtime reads TZ only as NAME and hours west of UTC
#else
    env.set("TZ", "Asia/Jakarta");
#endif
    // tzset makes the C runtime read TZ again. Without it, the change of zone would not reach the
    // formatting.
    tzset();
    auto row = pool().queryRow("SELECT CAST('2025-01-15' AS DATE), CAST('2024-05-01 10:20:30' AS DATETIME)");
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->str(0), "2025-01-15T00:00:00+07:00");
    EXPECT_EQ((*row)->str(1), "2024-05-01T10:20:30+07:00");
    // The row was fetched under Jakarta time, yet its text changes under UTC. The RFC 3339 text is
    // made on each str call, from the local zone in force at that moment, and UTC is written as
    // "Z".
    env.set("TZ", "UTC");
    tzset();
    EXPECT_EQ((*row)->str(1), "2024-05-01T10:20:30Z");
    env.set("TZ", std::nullopt);
    tzset();
}

TEST_F(DbLayer, TransactionRollsBackUnlessCommitted) {
    // InnoDB is needed here, since a table without transactions could not roll back the first
    // insert.
    ASSERT_TRUE(pool().execText("CREATE TABLE t_tx (id INT PRIMARY KEY) ENGINE=InnoDB"));
    {
        auto tx = pool().begin();
        ASSERT_TRUE(tx);
        ASSERT_TRUE(tx->exec("INSERT INTO t_tx VALUES (1)"));
    }  // dropped without commit
    {
        auto tx = pool().begin();
        ASSERT_TRUE(tx);
        ASSERT_TRUE(tx->exec("INSERT INTO t_tx VALUES (2)"));
        ASSERT_TRUE(tx->commit());
    }
    // Only the committed row 2 is in the table, so the uncommitted insert of 1 was rolled back
    // when its Tx was dropped.
    auto n = pool().queryRow("SELECT GROUP_CONCAT(id) FROM t_tx");
    ASSERT_TRUE(n && *n);
    EXPECT_EQ((*n)->str(0), "2");

    // A failing statement inside keeps the error code for the caller.
    auto tx = pool().begin();
    ASSERT_TRUE(tx);
    // Row 2 already exists, so the insert fails with a duplicate key.
    auto dup = tx->exec("INSERT INTO t_tx VALUES (2)");
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error().code, dberr::DupEntry);
    EXPECT_EQ(dup.error().msg, "\"2\" sudah ada (tidak boleh ganda)");
}

// What the server or the client library refuses reaches the user in the user's words, with the
// error's code kept for the program: values refused for a column name the column as the page does,
// a lost or impossible connection, the server's limits.
TEST_F(DbLayer, ErrorsAreSaidInTheUsersWords) {
    // The GROSIR price level is expected to be seeded by the fresh store. The cases below refer to
    // it or try to delete it.
    auto grosir = pool().queryRow("SELECT id FROM level_harga WHERE kode = 'GROSIR'");
    ASSERT_TRUE(grosir && *grosir);
    // This builds a separate pool with the given credentials. Port 1 stands for an address where
    // no server listens.
    auto other = [](const std::string& password, const std::string& database, int port) {
        db::ConnParams p;
        p.port = port;
        p.user = "root";
        p.password = password;
        p.database = database;
        return db::Pool::create(p);
    };
    // A success becomes a sentinel Error with code 0, so a case that should have failed shows up
    // as a mismatch instead of a crash.
    auto error = [](const auto& r) { return r ? Error{"(berhasil)", 0} : r.error(); };
    // 70000 placeholders exceed the 65535 that one prepared statement may hold, so the server
    // refuses the statement with 1390.
    std::string many = "SELECT 1 FROM DUAL WHERE 1 IN (?";
    for (int i = 1; i < 70000; ++i) many += ",?";
    many += ")";
    struct Case {
        const char* name;
        std::function<Error()> run;
        std::string want;
        unsigned code;
    };
    const std::vector<Case> cases = {
        {"a reference to a product that does not exist", [&] {
             return error(pool().exec("INSERT INTO harga_level (produk_kode, level_id, harga) "
                                      "SELECT 'BUKAN-PRODUK', id, 1 FROM level_harga WHERE kode = 'GROSIR'"));
         }, "Kode produk tidak ada di data produk", 1452},
        {"a row others still refer to",
         [&] { return error(pool().exec("DELETE FROM level_harga WHERE kode = 'GROSIR'")); },
         "data masih dipakai di data level pelanggan", 1451},
        {"a date the server cannot read", [&] {
             return error(pool().exec("INSERT INTO promosi (kode, nama, tipe, dari, created_at) VALUES ('X', 'X', 'PERSEN', ?, "
                                      "'2025-01-01')",
                                      {"besok pagi"}));
         }, "Mulai berlaku bukan tanggal/waktu yang sah: \"besok pagi\"", 1292},
        {"a number the server cannot read",
         [&] { return error(pool().exec("INSERT INTO level_harga (kode, nama, urutan) VALUES ('X', 'X', ?)", {"abc"})); },
         "Urutan harus angka: \"abc\"", 1366},
        {"a required value left out",
         [&] { return error(pool().exec("INSERT INTO level_harga (kode, nama) VALUES (?, 'X')", {nullptr})); },
         "Kode wajib diisi", 1048},
        {"the same code twice",
         [&] { return error(pool().exec("INSERT INTO level_harga (kode, nama) VALUES ('GROSIR', 'X')")); },
         "\"GROSIR\" sudah ada (tidak boleh ganda)", dberr::DupEntry},
        {"more values than one statement takes", [&] { return error(pool().query(many)); },
         "permintaan terlalu besar untuk satu perintah database", 1390},
        {"no server at the address", [&] { return error(other("", "", 1)->queryRow("SELECT 1")); },
         "tidak bisa terhubung ke server database di 127.0.0.1:1 — pastikan server database berjalan", 2002},
        {"a wrong password", [&] { return error(other("salah", "", test::dbPort())->queryRow("SELECT 1")); },
         "akses ke server database ditolak untuk pengguna \"root\" — periksa nama pengguna dan kata sandi", 1045},
        {"a database that does not exist",
         [&] { return error(other("", "tidak_ada_sama_sekali", test::dbPort())->queryRow("SELECT 1")); },
         "database \"tidak_ada_sama_sekali\" tidak ada di server", 1049},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Error e = c.run();
        EXPECT_EQ(e.msg, c.want);
        EXPECT_EQ(e.code, c.code);
    }

    // A connection killed while its statement runs: the statement's answer is lost.
    auto victim = pool().acquire();
    ASSERT_TRUE(victim);
    auto id = (*victim)->queryRow("SELECT CONNECTION_ID()");
    ASSERT_TRUE(id && *id);
    // The thread polls the process list up to 500 times, 10 ms apart (about 5 s), until the SLEEP
    // is running, then kills it. It kills in any case, so the 20 s sleep never runs out in full.
    std::thread killer([&, conn = (*id)->i64(0)] {
        for (int i = 0; i < 500; ++i) {
            auto busy = pool().queryRow("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND INFO LIKE 'SELECT SLEEP%'",
                                        {conn});
            if (busy && *busy && (*busy)->i64(0) > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        (void)pool().execText("KILL " + std::to_string(conn));
    });
    auto lost = (*victim)->queryRow("SELECT SLEEP(20)");
    killer.join();
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().msg, "koneksi ke server database terputus");
}

TEST_F(DbLayer, RetriesADeadlockedTransaction) {
    ASSERT_TRUE(pool().execText("CREATE TABLE t_dl (id INT PRIMARY KEY, v INT) ENGINE=InnoDB"));
    ASSERT_TRUE(pool().exec("INSERT INTO t_dl VALUES (1,0),(2,0)"));
    // Two transactions lock the same rows in opposite order; the server aborts one with a deadlock,
    // which must be run again so both increments land.
    std::atomic<int> ready{0};
    auto work = [&](int first, int second) {
        // inTransaction runs the body again when the server aborts it with a deadlock, as the
        // Retry tests below also show.
        return db::inTransaction<int>(pool(), [&](db::Tx& tx) -> Result<int> {
            KTRY(tx.exec("UPDATE t_dl SET v = v + 1 WHERE id = ?", {first}));
            ready++;
            while (ready.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            KTRY(tx.exec("UPDATE t_dl SET v = v + 1 WHERE id = ?", {second}));
            return 1;
        });
    };
    Result<int> r1, r2;
    std::thread t1([&] { r1 = work(1, 2); });
    std::thread t2([&] { r2 = work(2, 1); });
    t1.join();
    t2.join();
    ASSERT_TRUE(r1) << r1.error().msg;
    ASSERT_TRUE(r2) << r2.error().msg;
    auto sum = pool().queryRow("SELECT SUM(v) FROM t_dl");
    ASSERT_TRUE(sum && *sum);
    // Two transactions each add 1 to two rows, giving 4. If the aborted one were not run again,
    // the sum would be 2.
    EXPECT_EQ((*sum)->i64(0), 4);
}

TEST_F(DbLayer, PoolNeverOpensMoreThanTwelve) {
    std::atomic<int> maxSeen{0};
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // 24 threads each run 5 short sleeps, twice the limit of 12 connections, so the pool must make
    // threads wait instead of opening more.
    for (int i = 0; i < 24; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 5; ++k) {
                auto r = pool().query("SELECT SLEEP(0.01)");
                if (!r) failures++;
                int open = pool().openCount();
                int cur = maxSeen.load();
                // A compare-and-swap loop keeps the largest openCount any thread has seen. A
                // failed swap reloads cur and tries again while open is still larger.
                while (open > cur && !maxSeen.compare_exchange_weak(cur, open)) {
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(maxSeen.load(), 12);
    // More than one connection seen shows the queries really overlapped.
    EXPECT_GT(maxSeen.load(), 1);
    EXPECT_LE(pool().openCount(), 4);  // idle connections kept: at most 4
}

TEST_F(DbLayer, BadStatementDoesNotPoisonTheConnection) {
    auto bad = pool().query("SELECT nope FROM t_nope");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().msg.find("t_nope"), std::string::npos);
    // One placeholder with no arguments must be refused before it reaches the server's answer.
    auto wrongArgs = pool().query("SELECT ?", {});
    EXPECT_FALSE(wrongArgs);
    // After both failures the same pool still answers correctly, binding 41 and reading 42.
    auto good = pool().queryRow("SELECT ? + 1", {41});
    ASSERT_TRUE(good && *good);
    EXPECT_EQ((*good)->i64(0), 42);
}

TEST_F(DbLayer, RowsOneAtATimeInOrderAndStoppedByTheReader) {
    // More rows than the first text buffer holds characters, one text longer than it.
    const std::string sql =
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "SELECT i, IF(i = 7, REPEAT('y', 1000), CONCAT('r', i)) FROM n ORDER BY i";
    std::vector<int64_t> seen;
    auto all = pool().each(sql, {}, [&](const db::Row& r) -> Result<void> {
        seen.push_back(r.i64(0));
        EXPECT_EQ(r.str(1), r.i64(0) == 7 ? std::string(1000, 'y') : "r" + std::to_string(r.i64(0)));
        return {};
    });
    ASSERT_TRUE(all) << all.error().msg;
    ASSERT_EQ(seen.size(), 300u);
    // Rows reach the reader in the query's order, 1 to 300, each exactly once.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int64_t(i + 1));

    // The reader's own error ends the reading, comes back as it was, and leaves the connection
    // ready for the next statement, though most of the answer (more than a socket's buffers hold)
    // was still on its way.
    const std::string lang =
        "SELECT seq, CONNECTION_ID(), REPEAT('z', 100) FROM seq_1_to_40000";
    int read = 0;
    int64_t koneksi = 0;
    auto stopped = pool().each(lang, {}, [&](const db::Row& r) -> Result<void> {
        ++read;
        koneksi = r.i64(1);
        // The fifth row returns the reader's own failure, which each must hand back unchanged.
        if (read == 5) return fail("cukup");
        return {};
    });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().msg, "cukup");
    EXPECT_EQ(read, 5);
    // The next statement gets the same connection (CONNECTION_ID equals koneksi), so the unread
    // rest of the answer was drained and the connection reused, not thrown away.
    auto next = pool().queryRow("SELECT COUNT(*), CONNECTION_ID() FROM (" + sql + ") t");
    ASSERT_TRUE(next && *next) << (next ? "" : next.error().msg);
    EXPECT_EQ((*next)->i64(0), 300);
    EXPECT_EQ((*next)->i64(1), koneksi);

    // A connection lost halfway ends the reading with the error: the rows already handed over are
    // not handed over again from a new connection.
    std::set<int64_t> sekali;
    bool dua = false;
    auto putus = pool().each(lang, {}, [&](const db::Row& r) -> Result<void> {
        // dua turns true if any seq value arrives a second time, as would happen if the query were
        // rerun on a new connection.
        dua = dua || !sekali.insert(r.i64(0)).second;
        // After five rows the reader kills its own connection through another pool connection. The
        // rows still in flight may arrive, but the reading must then end with an error.
        if (sekali.size() == 5) KTRY(pool().exec("KILL CONNECTION " + std::to_string(r.i64(1))));
        return {};
    });
    EXPECT_FALSE(putus);
    EXPECT_FALSE(dua);
    EXPECT_LT(sekali.size(), 40000u);
}

TEST(Retry, RunsAgainOnlyWhatAnotherAttemptMayGetPast) {
    const Error deadlock{"deadlock", dberr::Deadlock}, lockWait{"lock wait", dberr::LockWaitTimeout},
        taken{"dup", dberr::DupEntry}, other{"lain"};
    auto dupToo = [](const Error& e) { return e.code == dberr::DupEntry; };
    struct Case {
        const char* name;
        db::Retry policy;
        std::vector<Error> errors;  // the first attempts' errors; the attempt after them succeeds
        int wantAttempts;
        const char* wantError;      // nullptr: succeeded
    };
    // Traces of the table: with attempts = 2 and errors deadlock then lock wait, the second
    // attempt fails and its error is returned. With a deadlock then "lain", the second attempt
    // fails on an error that is never retried. With dupToo, taken, deadlock and taken are all
    // retried, so the fourth attempt returns 42.
    const std::vector<Case> cases = {
        {"success at once", {.attempts = 3}, {}, 1, nullptr},
        {"a deadlock and a lock wait run again", {.attempts = 3}, {deadlock, lockWait}, 3, nullptr},
        {"attempts spent: the last error", {.attempts = 2}, {deadlock, lockWait, deadlock}, 2, "lock wait"},
        {"another error ends at once", {.attempts = 5}, {deadlock, other, deadlock}, 2, "lain"},
        {"a taken number is final by default", {.attempts = 5}, {taken}, 1, "dup"},
        {"unless the policy retries it", {.attempts = 5, .alsoRetry = dupToo}, {taken, deadlock, taken}, 4, nullptr},
        {"with a pause between attempts", {.attempts = 3, .pause = std::chrono::milliseconds(1)}, {deadlock}, 2, nullptr},
        {"one attempt: no second", {.attempts = 1}, {deadlock}, 1, "deadlock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        // attempts counts the calls, and attempt i fails with errors[i] while there is one, then
        // returns 42.
        auto r = db::retry(c.policy, [&]() -> Result<int> {
            const size_t i = static_cast<size_t>(attempts++);
            if (i < c.errors.size()) return fail(c.errors[i]);
            return 42;
        });
        EXPECT_EQ(attempts, c.wantAttempts);
        if (c.wantError) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.wantError);
        } else {
            ASSERT_TRUE(r) << r.error().msg;
            EXPECT_EQ(*r, 42);
        }
    }
}

// What is run again, by the one rule every retry of the program follows.
TEST(Retry, StatementsReconnectOnceTransactionsOnlyWhenTheServerRolledThemBack) {
    const Error deadlock{"deadlock", dberr::Deadlock}, lockWait{"lock wait", dberr::LockWaitTimeout},
        taken{"dup", dberr::DupEntry}, lost{"koneksi ke server database terputus", 2013}, other{"lain"};
    const db::Retry statement = db::Retry::kStatement, transaction{},
                    takenToo{.alsoRetry = [](const Error& e) { return e.code == dberr::DupEntry; }},
                    everything{.alsoRetry = [](const Error&) { return true; }};
    // An Attempt tells the policy how an attempt ended: whether the connection died, and whether
    // rows had already been handed on before it did.
    const db::Attempt answered{}, died{.connectionDied = true}, diedAfterRows{.connectionDied = true, .delivered = true};
    struct Case {
        const char* name;
        const db::Retry& policy;
        Error error;
        db::Attempt how;
        bool again;
    };
    // By these cases, a statement runs again only when its connection died before any row was
    // handed on. A transaction runs again on a deadlock, a lock wait or an error its alsoRetry
    // names, but never once its connection has died, even if alsoRetry accepts every error.
    const std::vector<Case> cases = {
        {"a statement whose connection died", statement, lost, died, true},
        {"a statement whose rows were handed on before it died", statement, lost, diedAfterRows, false},
        {"a statement that met a deadlock", statement, deadlock, answered, false},
        {"a statement's other error", statement, other, answered, false},
        {"a transaction aborted by a deadlock", transaction, deadlock, answered, true},
        {"a transaction aborted by a lock wait", transaction, lockWait, answered, true},
        {"a taken number, not named by the caller", transaction, taken, answered, false},
        {"a taken number the caller names", takenToo, taken, answered, true},
        {"a transaction's other error", transaction, other, answered, false},
        {"a transaction whose connection died", transaction, lost, died, false},
        {"a transaction whose connection died, though the caller names every error", everything, lost, died, false},
        {"a transaction whose connection died at a deadlock", transaction, deadlock, died, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.policy.again(c.error, c.how), c.again);
    }

    // How often: a statement runs once more at the most.
    int attempts = 0;
    // This callback form takes the Attempt and marks every failure as a dead connection.
    // kStatement allows one retry, so there are 2 attempts and the last error, code 2013, is
    // returned.
    auto r = db::retry(db::Retry::kStatement, [&](db::Attempt& how) -> Result<int> {
        ++attempts;
        how.connectionDied = true;
        return fail(lost);
    });
    EXPECT_EQ(attempts, 2);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, 2013u);
}

// The same rule against the server: a connection it closed while the connection lay idle in the
// pool is replaced, for a statement and for the start of a transaction; a transaction whose
// connection dies under it is not run again, though its caller would retry any error.
TEST_F(DbLayer, DeadIdleConnectionIsReplacedButADeadTransactionIsNotRunAgain) {
    // A pool of its own, whose connections this test may kill while the fixture's pool keeps
    // serving the kill and process-list queries.
    auto own = test::serverPool();
    auto connectionId = [](auto& q) {
        auto id = q.queryRow("SELECT CONNECTION_ID()");
        return id && *id ? (*id)->i64(0) : int64_t{0};
    };
    // Kills the connection and waits until the server has let it go.
    auto kill = [&](int64_t id) {
        ASSERT_TRUE(pool().execText("KILL " + std::to_string(id)));
        for (;;) {
            // KILL returns before the server has removed the connection, so this polls until the
            // process list no longer shows it.
            auto n = pool().queryRow("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?", {id});
            ASSERT_TRUE(n && *n);
            if ((*n)->i64(0) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };

    // After this query the connection lies idle in own's pool. Once it is killed, the next query
    // must get a new connection id and not fail.
    const int64_t idle = connectionId(*own);
    ASSERT_NE(idle, 0);
    kill(idle);
    const int64_t fresh = connectionId(*own);
    EXPECT_NE(fresh, 0);
    EXPECT_NE(fresh, idle);

    // The same for begin: the killed idle connection is replaced before the transaction starts.
    kill(fresh);
    auto tx = own->begin();
    ASSERT_TRUE(tx) << tx.error().msg;
    const int64_t inTx = connectionId(*tx);
    EXPECT_NE(inTx, 0);
    EXPECT_NE(inTx, fresh);
    ASSERT_TRUE(tx->commit());

    // The body kills its own connection before its query. Although alsoRetry accepts any error,
    // the body runs only once and the lost-connection error comes back.
    int attempts = 0;
    auto r = db::inTransaction<int>(
        *own,
        [&](db::Tx& t) -> Result<int> {
            ++attempts;
            kill(connectionId(t));
            KTRY(t.queryRow("SELECT 1"));
            return 1;
        },
        {.alsoRetry = [](const Error&) { return true; }});
    EXPECT_EQ(attempts, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "koneksi ke server database terputus");
}

// A record read from rows by column name.
struct Baris {
    std::string Kode;
    double Harga = 0;
    int64_t Qty = 0;
    std::optional<int64_t> LevelID;
    bool Aktif = false;
    // A default of 9, not 0, makes a left-out urutan column visible in the expected records.
    int Urutan = 9;
    std::vector<std::string> Tag;
    // The names given to F are the column names rows are matched against, e.g. "levelId", not the
    // table's level_id. A vector field such as Tag cannot be filled from a column.
    KEL_FIELDS(Baris, F("kode", &Baris::Kode), F("harga", &Baris::Harga), F("qty", &Baris::Qty),
               F("levelId", &Baris::LevelID), F("aktif", &Baris::Aktif), F("urutan", &Baris::Urutan),
               F("tag", &Baris::Tag))
};

TEST_F(DbLayer, RowsFillRecordsByColumnNameNeverByPosition) {
    // The record form of the one row inserted below: ('A-1', 2500.5, 3, 7, 1, 2).
    const Baris penuh{"A-1", 2500.5, 3, 7, true, 2, {}};
    struct Case {
        const char* name;
        const char* select;          // the columns; FROM one row of t_baris
        std::optional<Baris> want;   // nothing: refused
        const char* error = "";      // a part of the refusal
    };
    // Worked numbers for rounding: qty 2.5 becomes 3 and urutan -2.5 becomes -3, so halves round
    // away from zero. The refusals name the offending column or field and, as checked below, the
    // record type.
    const std::vector<Case> cases = {
        {"in the record's order", "kode, harga, qty, level_id AS levelId, aktif, urutan", penuh},
        {"reordered", "urutan, aktif, level_id AS levelId, qty, harga, kode", penuh},
        {"reordered with expressions", "COALESCE(level_id, 0) AS levelId, kode, qty * 1 AS qty, harga, urutan, aktif = 1 AS aktif",
         penuh},
        {"a column left out keeps the field's default", "kode, harga", Baris{"A-1", 2500.5, 0, std::nullopt, false, 9, {}}},
        {"one more column of the record", "kode, 5 AS urutan", Baris{"A-1", 0, 0, std::nullopt, false, 5, {}}},
        {"NULL gives the empty value, an optional none",
         "NULL AS kode, NULL AS harga, NULL AS qty, NULL AS levelId, NULL AS aktif",
         Baris{"", 0, 0, std::nullopt, false, 9, {}}},
        {"a fraction into a whole number is rounded", "kode, 2.5e0 AS qty, -2.5 AS urutan",
         Baris{"A-1", 0, 3, std::nullopt, false, -3, {}}},
        {"an added column that matches no field", "kode, harga, 'x' AS catatan", std::nullopt, "\"catatan\""},
        {"an expression without a name", "kode, UPPER(kode)", std::nullopt, "\"UPPER(kode)\""},
        {"a column named as in the table, not the key", "kode, level_id", std::nullopt, "\"level_id\""},
        {"names are exact", "kode AS Kode", std::nullopt, "\"Kode\""},
        {"a field named twice", "kode, urutan, qty AS urutan", std::nullopt, "dua kali"},
        {"a list cannot come from a column", "kode, 'x' AS tag", std::nullopt, "tag"},
    };
    ASSERT_TRUE(pool().execText("CREATE TABLE t_baris (kode VARCHAR(20), harga DOUBLE, qty DECIMAL(10,2), level_id INT, "
                                "aktif TINYINT, urutan INT)"));
    ASSERT_TRUE(pool().exec("INSERT INTO t_baris VALUES ('A-1', 2500.5, 3, 7, 1, 2)"));
    // show and same are needed because Baris has no printing or equality operator of its own.
    auto show = [](const Baris& b) {
        return fmt::format("{{{} {} {} {} {} {} [{}]}}", b.Kode, b.Harga, b.Qty, b.LevelID ? std::to_string(*b.LevelID) : "-",
                           b.Aktif, b.Urutan, b.Tag.size());
    };
    auto same = [](const Baris& a, const Baris& b) {
        return a.Kode == b.Kode && a.Harga == b.Harga && a.Qty == b.Qty && a.LevelID == b.LevelID && a.Aktif == b.Aktif &&
               a.Urutan == b.Urutan && a.Tag == b.Tag;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sql = std::string("SELECT ") + c.select + " FROM t_baris";
        // Every way of reading: all rows, one row, in a transaction, one at a time, from a row.
        auto all = pool().query<Baris>(sql);
        auto one = pool().queryRow<Baris>(sql);
        auto tx = pool().begin();
        ASSERT_TRUE(tx);
        auto inTx = tx->query<Baris>(sql);
        // Only reading happened, so the transaction is rolled back to free its connection.
        tx->rollback();
        std::vector<Baris> streamed;
        auto each = pool().each<Baris>(sql, {}, [&](Baris&& b) -> Result<void> {
            streamed.push_back(std::move(b));
            return {};
        });
        auto raw = pool().queryRow(sql);
        ASSERT_TRUE(raw && *raw) << (raw ? "" : raw.error().msg);
        auto byRow = db::fromRow<Baris>(**raw);
        // An answer without rows is refused all the same: the columns are checked before any row.
        auto none = pool().query<Baris>(sql + " WHERE 1 = 0");
        if (!c.want) {
            // Each read gives nullptr on success, so the check below catches any way that read a
            // refused shape.
            for (const Error* e : {all ? nullptr : &all.error(), one ? nullptr : &one.error(),
                                   inTx ? nullptr : &inTx.error(), each ? nullptr : &each.error(),
                                   byRow ? nullptr : &byRow.error(), none ? nullptr : &none.error()}) {
                ASSERT_NE(e, nullptr) << "read although refused";
                EXPECT_NE(e->msg.find(c.error), std::string::npos) << e->msg;
                EXPECT_NE(e->msg.find("Baris"), std::string::npos) << e->msg;
            }
            // A refused shape must hand no record to the each callback at all.
            EXPECT_TRUE(streamed.empty());
            continue;
        }
        ASSERT_TRUE(all) << all.error().msg;
        ASSERT_TRUE(one) << one.error().msg;
        ASSERT_TRUE(inTx) << inTx.error().msg;
        ASSERT_TRUE(each) << each.error().msg;
        ASSERT_TRUE(byRow) << byRow.error().msg;
        ASSERT_TRUE(none) << none.error().msg;
        // With no rows the list is empty, yet the columns were still checked.
        EXPECT_TRUE(none->empty());
        ASSERT_EQ(all->size(), 1u);
        ASSERT_TRUE(one->has_value());
        ASSERT_EQ(inTx->size(), 1u);
        ASSERT_EQ(streamed.size(), 1u);
        for (const Baris* got : {&all->front(), &**one, &inTx->front(), &streamed.front(), &*byRow})
            EXPECT_TRUE(same(*got, *c.want)) << show(*got) << " != " << show(*c.want);
    }
    // A refused reading leaves the connection ready: the one connection kept idle answers next.
    auto next = pool().queryRow("SELECT COUNT(*) FROM t_baris");
    ASSERT_TRUE(next && *next);
    EXPECT_EQ((*next)->i64(0), 1);
    // A row made by hand has no column names to go by.
    EXPECT_FALSE(db::fromRow<Baris>(db::Row({std::string("A-1")})));
}

}  // namespace
}  // namespace kel
