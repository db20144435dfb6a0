// The stock card (ListMutasi): each product's rows, newest first, chain into its running balance in
// the order the ledger wrote them, also when a till waited for another till's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sales_fixture.hpp"
#include "store/mutasi.hpp"

namespace kel::test {
namespace {

// The card of one product as the page reads it: the ledger's own order (id), and each row's
// balance less its change is the balance of the row below it.
void expectCardChains(Store& s, const std::string& kode, size_t rows) {
    SCOPED_TRACE(kode);
    auto card = ListMutasi(s, kode, "", "", 1000);
    ASSERT_TRUE(card) << card.error().msg;
    ASSERT_EQ(card->size(), rows);
    auto ids = s.DB().query("SELECT id FROM mutasi_stok WHERE kode = ? ORDER BY id DESC", {kode});
    ASSERT_TRUE(ids);
    for (size_t i = 0; i < card->size(); ++i) {
        EXPECT_EQ((*card)[i].ID, (*ids)[i].i64(0)) << "row " << i;
        if (i + 1 < card->size()) {
            EXPECT_EQ((*card)[i].Saldo - (*card)[i].Delta, (*card)[i + 1].Saldo) << "row " << i << " and the one below";
        }
    }
    // Time order agrees with it, so a card sorted by time reads the same.
    for (size_t i = 0; i + 1 < card->size(); ++i) EXPECT_GE((*card)[i].Waktu, (*card)[i + 1].Waktu) << "row " << i;
}

// Till 1 takes its time, then waits for product A (held by another transaction) before it can lock
// B; meanwhile till 2, five seconds later by the clock, sells B alone and commits. Till 1's row of B
// comes after till 2's in the ledger and in B's balance, and must on the card too.
TEST(StockCard, ATillThatWaitedKeepsTheBalanceChain) {
    AppOn env;
    StorePtr store = env.store();
    ASSERT_TRUE(store);
    ClockGuard clk(2024, 7, 1, 12, 0, 0);
    const std::string a = "001234", b = "001235";  // locked in code order: a, then b
    shopPrices(store->DB(), cart({line(a, 1), line(b, 1)}));

    // Another transaction holds product a, on a connection of its own.
    const auto other = db::Pool::create(store->cfg().connParams(true), db::PoolLimits{1, 1, std::chrono::minutes(5)});
    auto holder = other->acquire();
    ASSERT_TRUE(holder) << holder.error().msg;
    ASSERT_TRUE((*holder)->execText("START TRANSACTION"));
    ASSERT_TRUE((*holder)->query("SELECT stok FROM produk WHERE kode = ? FOR UPDATE", {a}));

    Result<void> first = fail("belum jalan");
    std::atomic<bool> firstDone{false};
    Transaction t1 = cart({line(a, 1), line(b, 2)});
    std::jthread till1([&] {
        first = PayAndPrint(*store, t1);
        firstDone = true;
    });
    // Whatever happens below, the lock is let go and till 1 ends before the test does.
    struct Release {
        db::Lease& holder;
        ~Release() { (void)holder->execText("ROLLBACK"); }
    } release{*holder};
    // Until till 1 runs its locking read of the products: a holds it there, with its time taken.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        ASSERT_FALSE(firstDone) << "till 1 ended without waiting: " << (first ? "stored" : first.error().msg);
        auto w = (*holder)->queryRow("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                                     "AND INFO LIKE 'SELECT kode, stok%FROM produk%FOR UPDATE'");
        ASSERT_TRUE(w && *w);
        if ((*w)->i64(0) > 0) break;
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "till 1 never reached the lock";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    clk.set(2024, 7, 1, 12, 0, 5);
    Transaction t2 = cart({line(b, 3)});
    auto second = PayAndPrint(*store, t2);
    ASSERT_TRUE(second) << second.error().msg;
    ASSERT_TRUE((*holder)->execText("COMMIT"));
    till1.join();
    ASSERT_TRUE(first) << first.error().msg;

    expectCardChains(*store, b, 2);
    expectCardChains(*store, a, 1);
    // The card's top row is the product's stock now.
    auto card = ListMutasi(*store, b, "", "", 0);
    ASSERT_TRUE(card && !card->empty());
    auto stok = store->DB().queryRow("SELECT stok FROM produk WHERE kode = ?", {b});
    ASSERT_TRUE(stok && *stok);
    EXPECT_EQ(card->front().Saldo, (*stok)->f64(0));
    EXPECT_EQ(card->front().RefID, t1.ID);
}

// Several tills at once on a few products, with the real clock: every product's card chains.
TEST(StockCard, ManyTillsEveryCardChains) {
    AppOn env;
    StorePtr store = env.store();
    ASSERT_TRUE(store);
    const std::vector<std::string> kode = {"001234", "001235", "001236"};
    shopPrices(store->DB(), cart({line(kode[0], 1), line(kode[1], 1), line(kode[2], 1)}));
    constexpr int kTills = 4, kSales = 12;
    std::vector<std::thread> tills;
    std::atomic<int> failed{0};
    StdoutCapture quiet;
    for (int till = 0; till < kTills; ++till)
        tills.emplace_back([&, till] {
            for (int i = 0; i < kSales; ++i) {
                std::vector<CartItem> items;
                for (int j = 0; j < 2; ++j) items.push_back(line(kode[(till + i + j) % kode.size()], 1 + (i % 3)));
                Transaction t = cart(items);
                if (!PayAndPrint(*store, t)) ++failed;
            }
        });
    for (auto& t : tills) t.join();
    EXPECT_EQ(failed, 0);
    for (const auto& k : kode) {
        auto n = store->DB().queryRow("SELECT COUNT(*) FROM mutasi_stok WHERE kode = ?", {k});
        ASSERT_TRUE(n && *n);
        expectCardChains(*store, k, static_cast<size_t>((*n)->i64(0)));
    }
}

}  // namespace
}  // namespace kel::test
