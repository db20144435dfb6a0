// Reliability under faults: several tills check out at once through the real program in browser
// mode while the program is killed with SIGKILL and the database server is killed with SIGKILL,
// each at random moments, and both are started again. A till that gets no answer, or an error,
// sends the same sale again with the same request key, as the cashier screen does, until it is
// answered. Afterwards the database must hold every answered sale exactly once, whole (lines,
// stock changes, ledger rows and outbox row all there), no sale that nobody asked for, stock equal
// to the start minus what was sold, and a ledger whose running balance adds up.
//
// The short form runs in the test command. The long form is the same test run for longer:
//   KEL_RELIABILITY_SECONDS=600 build/release/tests/test_reliability
// (KEL_RELIABILITY_TILLS sets the number of tills, KEL_RELIABILITY_SEED the random seed.)
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "db/db.hpp"
#include "platform/platform.hpp"
#include "support/served_program.hpp"
#include "support/test_db.hpp"

namespace kel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kToken = "token-keandalan";
constexpr const char* kDatabase = "kel_keandalan";
constexpr double kStartStock = 1'000'000;
constexpr int kProducts = 12;

std::string productCode(int i) { return fmt::format("R{:02d}", i); }
double productPrice(int i) { return 1000 + 250 * i; }

struct Line {
    int product;
    int qty;
};

// One sale as a till asked for it, and what it was answered.
struct Sale {
    std::string key;
    std::vector<Line> lines;
    std::string number;  // empty until answered
    int attempts = 0;
};

json cartJSON(const Sale& s, int till) {
    json items = json::array();
    double subtotal = 0;
    for (const auto& l : s.lines) {
        const double total = productPrice(l.product) * l.qty;
        subtotal += total;
        items.push_back({{"kode", productCode(l.product)}, {"nama", "Barang " + productCode(l.product)},
                         {"harga", productPrice(l.product)}, {"qty", l.qty}, {"satuan", "Pcs"}, {"disc", 0},
                         {"total", total}});
    }
    return {{"kasir", fmt::format("Kasir {}", till)}, {"shift", "Pagi"}, {"pelangganNama", "Umum"},
            {"items", items}, {"subtotal", subtotal}, {"diskon", 0}, {"ppn", 0}, {"totalAkhir", subtotal},
            {"poinMasuk", std::floor(subtotal / 10000)},
            {"metode", "TUNAI"}, {"bayar", subtotal}, {"caraBayar", "TUNAI"}, {"kunciPermintaan", s.key}};
}

// When the tills stop: `on` ends the taking of new sales; the sale in hand is retried until
// answered or until `graceEnd`.
struct Closing {
    std::atomic<bool> on{false};
    std::atomic<Clock::time_point> graceEnd{Clock::time_point::max()};
    bool givingUp() const { return on && Clock::now() > graceEnd.load(); }
};

// What the run did, for the figures and the checks.
struct Tally {
    std::mutex mu;
    std::vector<Sale> sales;  // every sale tried, answered or not
    std::atomic<int> programKills{0}, databaseKills{0}, retries{0}, repeatsAnsweredDifferently{0};
};

class Till {
public:
    Till(int n, int port, Tally& tally, const Closing& closing, unsigned seed)
        : n_(n), port_(port), tally_(tally), closing_(closing), rng_(seed) {}

    void run() {
        while (!closing_.on) {
            Sale s;
            s.key = fmt::format("till{}-{}", n_, platform::randomHex(12));
            std::uniform_int_distribution<int> nLines(1, 3), product(0, kProducts - 1), qty(1, 3);
            for (int i = nLines(rng_); i > 0; --i) s.lines.push_back({product(rng_), qty(rng_)});
            const json cart = cartJSON(s, n_);
            s.number = checkoutUntilAnswered(cart, s.attempts);
            // Now and then the answer is "lost" and the till sends the same sale again: it must
            // be told the sale it already has, not book a second one.
            if (!s.number.empty() && std::uniform_int_distribution<int>(0, 9)(rng_) == 0) {
                int again = 0;
                if (checkoutUntilAnswered(cart, again) != s.number) ++tally_.repeatsAnsweredDifferently;
            }
            std::lock_guard lk(tally_.mu);
            tally_.sales.push_back(std::move(s));
        }
    }

private:
    // Sends the sale until it is answered with a stored sale; gives up (empty number) only when
    // the run's closing grace period is over.
    std::string checkoutUntilAnswered(const json& cart, int& attempts) {
        const std::string body = json::array({cart}).dump();
        for (;;) {
            ++attempts;
            httplib::Client c("127.0.0.1", port_);
            c.set_connection_timeout(2, 0);
            c.set_read_timeout(60, 0);
            const httplib::Headers auth{{"Authorization", std::string("Bearer ") + kToken}};
            auto r = c.Post("/api/PayAndPrint", auth, body, "application/json");
            if (r && r->status == 200) {
                json answer = json::parse(r->body, nullptr, false);
                if (answer.contains("result")) return answer["result"].value("no", "");
                // The database was away: ask the program to connect again, as the offline screen's
                // "Coba Lagi" does, then try once more.
                c.Post("/api/ReconnectDatabase", auth, "[]", "application/json");
            }
            ++tally_.retries;
            if (closing_.givingUp()) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng_() % 200));
        }
    }

    int n_;
    int port_;
    Tally& tally_;
    const Closing& closing_;
    std::mt19937 rng_;
};

TEST(Reliability, TillsKeepEverySaleThroughCrashes) {
    const int seconds = test::envInt("KEL_RELIABILITY_SECONDS", 40);
    const int tills = test::envInt("KEL_RELIABILITY_TILLS", 8);
    const unsigned seed = static_cast<unsigned>(test::envInt("KEL_RELIABILITY_SEED", static_cast<int>(std::random_device{}())));
    std::printf("[keandalan] %d detik, %d kasir, benih %u\n", seconds, tills, seed);
    std::mt19937 rng(seed);

    test::TempDir dir;
    test::KillableMariaDB server((dir.path() / "db").string());
    ASSERT_TRUE(server.start());
    std::filesystem::create_directories(dir.path() / "data");
    test::ServedProgram program({.program = KEL_PROGRAM,
                                 .port = test::freeLoopbackPort(),
                                 .token = kToken,
                                 .dataDir = (dir.path() / "data").string(),
                                 .workDir = dir.str(),
                                 .logPath = (dir.path() / "program.log").string(),
                                 .env = {{"KASIR_DB_HOST", "127.0.0.1"},
                                         {"KASIR_DB_PORT", std::to_string(server.port())},
                                         {"KASIR_DB_USER", "root"},
                                         {"KASIR_DB_PASSWORD", ""},
                                         {"KASIR_DB_NAME", kDatabase}}});
    ASSERT_TRUE(program.start());

    // The shop: a few products with plenty of stock.
    {
        httplib::Client c("127.0.0.1", program.port());
        c.set_read_timeout(30, 0);
        for (int i = 0; i < kProducts; ++i) {
            json p = {{"kode", productCode(i)}, {"nama", "Barang " + productCode(i)}, {"satuan", "Pcs"},
                      {"hargaBeli", productPrice(i) / 2}, {"hargaJual", productPrice(i)}, {"stok", kStartStock},
                      {"aktif", 1}};
            auto r = c.Post("/api/SaveProduct", {{"Authorization", std::string("Bearer ") + kToken}},
                            json::array({p}).dump(), "application/json");
            ASSERT_TRUE(r && r->body == R"({"result":null})") << (r ? r->body : "no answer");
        }
        // Sold without PPN, as the tills price their carts.
        auto r = c.Post("/api/SetPPNRate", {{"Authorization", std::string("Bearer ") + kToken}}, "[0]", "application/json");
        ASSERT_TRUE(r && r->body == R"({"result":null})") << (r ? r->body : "no answer");
    }

    Tally tally;
    Closing closing;
    std::vector<std::thread> threads;
    for (int i = 0; i < tills; ++i)
        threads.emplace_back([&, i] { Till(i + 1, program.port(), tally, closing, seed + 1 + i).run(); });

    // Faults at random moments: the program or the database server killed outright and started
    // again, the database sometimes only after a pause.
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1000, 4000)(rng)));
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
            program.kill9();
            ++tally.programKills;
            ASSERT_TRUE(program.start()) << "the program did not come back";
        } else {
            server.kill9();
            ++tally.databaseKills;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(rng)));
            ASSERT_TRUE(server.start()) << "the database server did not come back";
        }
    }
    // The tills finish the sale in hand (retrying as long as it takes, within a grace period).
    closing.graceEnd = Clock::now() + 120s;
    closing.on = true;
    for (auto& t : threads) t.join();
    std::string how;
    ASSERT_TRUE(program.alive(&how)) << "the program ended by itself: " << how;
    program.stop();

    // ---- what the database holds --------------------------------------------------------------
    db::ConnParams cp;
    cp.port = server.port();
    cp.user = "root";
    cp.database = kDatabase;
    auto pool = db::Pool::create(cp);
    auto scalar = [&](const std::string& sql, const db::Args& args = {}) -> int64_t {
        auto r = pool->queryRow(sql, args);
        EXPECT_TRUE(r && *r) << sql << ": " << (r ? "no row" : r.error().msg);
        return r && *r ? (*r)->i64(0) : -1;
    };

    std::map<std::string, const Sale*> byKey;
    int answered = 0;
    for (const auto& s : tally.sales) {
        byKey[s.key] = &s;
        answered += !s.number.empty();
    }
    auto stored = pool->query("SELECT id, COALESCE(kunci_permintaan, '') FROM penjualan");
    ASSERT_TRUE(stored) << stored.error().msg;

    int lost = 0, duplicated = 0, unasked = 0, partial = 0, storedUnanswered = 0;
    std::map<std::string, int> storedPerKey;
    std::map<int, double> sold;
    for (const auto& row : *stored) {
        const std::string id = row.str(0), key = row.str(1);
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            ++unasked;
            continue;
        }
        if (++storedPerKey[key] > 1) ++duplicated;
        const Sale& s = *it->second;
        if (s.number.empty()) ++storedUnanswered;
        else EXPECT_EQ(s.number, id) << "key " << key << " was answered with another sale";
        // Whole: every line, a ledger row per line, one outbox row.
        const int64_t lines = scalar("SELECT COUNT(*) FROM penjualan_item WHERE penjualan_id = ?", {id});
        const int64_t ledger =
            scalar("SELECT COUNT(*) FROM mutasi_stok WHERE ref_type = 'PENJUALAN' AND ref_id = ?", {id});
        const int64_t outbox = scalar("SELECT COUNT(*) FROM sync_outbox WHERE trx_id = ?", {id});
        if (lines != int64_t(s.lines.size()) || ledger != lines || outbox != 1) {
            ++partial;
            ADD_FAILURE() << id << ": " << lines << " lines, " << ledger << " ledger rows, " << outbox
                          << " outbox rows for a cart of " << s.lines.size();
        }
        for (const auto& l : s.lines) sold[l.product] += l.qty;
    }
    for (const auto& s : tally.sales)
        if (!s.number.empty() && !storedPerKey.count(s.key)) ++lost;
    // Nothing left behind by a sale that was rolled back.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM mutasi_stok m LEFT JOIN penjualan p ON p.id = m.ref_id "
                     "WHERE m.ref_type = 'PENJUALAN' AND p.id IS NULL"),
              0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sync_outbox o LEFT JOIN penjualan p ON p.id = o.trx_id WHERE p.id IS NULL"),
              0);

    // Stock is the start minus what was sold, and each product's ledger adds up row by row.
    for (int i = 0; i < kProducts; ++i) {
        SCOPED_TRACE(productCode(i));
        auto stok = pool->queryRow("SELECT stok FROM produk WHERE kode = ?", {productCode(i)});
        ASSERT_TRUE(stok && *stok);
        EXPECT_EQ((*stok)->f64(0), kStartStock - sold[i]);
        auto rows = pool->query("SELECT delta, saldo FROM mutasi_stok WHERE kode = ? ORDER BY id", {productCode(i)});
        ASSERT_TRUE(rows);
        double balance = kStartStock;
        for (const auto& r : *rows) {
            balance += r.f64(0);
            ASSERT_EQ(r.f64(1), balance) << "running balance broken";
        }
        EXPECT_EQ(balance, (*stok)->f64(0));
    }
    pool->close();

    std::printf("[keandalan] dicoba %zu, dijawab %d, tersimpan %zu, hilang %d, ganda %d, tanpa permintaan %d, "
                "tersimpan tanpa jawaban %d, tidak utuh %d, kirim ulang %d; program dimatikan %d kali, database %d kali\n",
                tally.sales.size(), answered, stored->size(), lost, duplicated, unasked, storedUnanswered, partial,
                tally.retries.load(), tally.programKills.load(), tally.databaseKills.load());
    EXPECT_GT(answered, 0);
    EXPECT_EQ(answered, int(tally.sales.size())) << "some sales were never answered";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_EQ(unasked, 0);
    EXPECT_EQ(tally.repeatsAnsweredDifferently.load(), 0);
    EXPECT_GT(tally.programKills + tally.databaseKills, 0);
}

}  // namespace
}  // namespace kel
