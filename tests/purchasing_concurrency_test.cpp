// Purchasing documents beside the tills: several threads on the same products at once.
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "purchasing_fixture.hpp"
#include "sales_fixture.hpp"
#include "store/opname.hpp"
#include "store/pembelian.hpp"
#include "store/retur.hpp"

namespace kel {
namespace {

using test::cart;
using test::ClockGuard;
using test::line;
using test::PurchasingDB;

using Lines = std::vector<std::pair<std::string, double>>;

// Adds nothing to PurchasingDB; it only gives these tests their suite name.
class Concurrency : public PurchasingDB {};

// Every product's ledger, oldest first, must chain from its starting stock to its current stock
// without a gap: each balance is the previous balance plus the row's change.
void expectLedgerChains(Store& s, const std::map<std::string, double>& start) {
    // Only the codes in `start` are checked, each against its own starting stock.
    for (const auto& [kode, awal] : start) {
        SCOPED_TRACE(kode);
        // The rows are replayed in id order, so a balance written against a stale stock breaks the
        // chain at that row.
        auto rows = s.DB().query("SELECT delta, saldo FROM mutasi_stok WHERE kode = ? ORDER BY id", {kode});
        ASSERT_TRUE(rows) << rows.error().msg;
        double saldo = awal;
        // Worked example: start 1000 with deltas -3 then +2 must show balances 997 then 999.
        for (size_t i = 0; i < rows->size(); ++i) {
            saldo += (*rows)[i].f64(0);
            ASSERT_DOUBLE_EQ((*rows)[i].f64(1), saldo) << "row " << i;
        }
        // The last balance must equal the product's stock; a product with no rows must still hold
        // its start. An ASSERT failing here returns only from this helper, not from the test.
        auto cur = s.DB().queryRow("SELECT stok FROM produk WHERE kode = ?", {kode});
        ASSERT_TRUE(cur && *cur);
        EXPECT_DOUBLE_EQ((*cur)->f64(0), saldo);
    }
}

// Six threads run at once: two tills selling, two receivers racing over the same twelve purchases,
// and two threads recording returns of both kinds. When they finish, each product's stock must
// equal its starting stock plus every change that reported success. No document may fail.
TEST_F(Concurrency, ReceiptsAndReturnsBesideTillsLoseNoStockChange) {
    const std::vector<std::string> kodes = {"001234", "001235", "001236", "001237"};
    // Enough on the shelf that no purchase return meets an empty one.
    exec("UPDATE produk SET stok = 1000 WHERE kode IN ('001234','001235','001236','001237')");
    // The stored sale and received purchase each hold 1000 of every code. Storing them moves no
    // stock, so returns have documents to name without changing the baseline.
    const auto [trx, po] = returnableDocuments(kodes, 1000);
    std::map<std::string, double> start;
    // Read after the UPDATE, so every starting stock here is 1000.
    for (const auto& k : kodes) start[k] = stok(k);

    // Purchases to receive, their lines in varying orders so receipts and sales lock products in
    // opposite orders now and then.
    std::vector<std::pair<std::string, Lines>> purchases;
    for (int i = 0; i < 12; ++i) {
        Lines lines;
        // Rotates the codes and sets each line's quantity to i % 3 + 1. For example, i = 1 gives
        // 001235, 001236, 001237, 001234, each with quantity 2.
        for (size_t j = 0; j < kodes.size(); ++j) lines.push_back({kodes[(i + j) % kodes.size()], double(i % 3 + 1)});
        if (i % 2) std::reverse(lines.begin(), lines.end());
        std::vector<PurchaseItem> items;
        for (const auto& [k, q] : lines) items.push_back(PurchaseItem{k, "Barang", "Pcs", 1000, q});
        // The tally below adds purchases only after the threads finish, counting each purchase
        // once on receipt.
        auto no = CreatePurchase(*store, "SUP-0001", "Supplier", items, "", "KREDIT", "2025-02-01");
        ASSERT_TRUE(no) << no.error().msg;
        purchases.push_back({*no, lines});
    }

    // Guards `expected` and `failures`, which all six threads write to.
    std::mutex mu;
    std::map<std::string, double> expected = start;
    std::vector<std::string> failures;
    // Called only after a document succeeded. Sign -1 is stock leaving the shelf and +1 is stock
    // arriving.
    auto applied = [&](const Lines& lines, double sign) {
        std::lock_guard lk(mu);
        for (const auto& [k, q] : lines) expected[k] += sign * q;
    };
    auto failed = [&](const std::string& what, const Error& e) {
        std::lock_guard lk(mu);
        failures.push_back(what + ": " + e.msg);
    };
    // Draws 1 to 4 distinct codes, because it takes a prefix of a shuffle, in random order, each
    // with quantity 1 to 4. It uses the caller's generator, so each thread's draws stay its own.
    auto randomLines = [&](std::mt19937& rng) {
        Lines lines;
        std::vector<std::string> order = kodes;
        std::shuffle(order.begin(), order.end(), rng);
        const size_t n = 1 + rng() % order.size();
        for (size_t i = 0; i < n; ++i) lines.push_back({order[i], double(1 + rng() % 4)});
        return lines;
    };

    std::vector<std::thread> threads;
    // Two tills selling.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            // A fixed seed per thread makes each thread's documents repeatable; only the
            // interleaving varies between runs.
            std::mt19937 rng(100 + t);
            for (int i = 0; i < 20; ++i) {
                const Lines lines = randomLines(rng);
                // Ids such as TRX-T1-0007 are unique per thread and iteration, so no two sales
                // share an id.
                const std::string id = fmt::format("TRX-T{}-{:04d}", t, i);
                // The sale locks products in line order, which is the opposite of some receipts. A
                // sale that still fails is kept as a failure, not silently dropped.
                auto r = test::tillSale(*store, id, lines);
                if (r) applied(lines, -1);
                else failed(id, r.error());
            }
        });
    }
    // Two receivers racing over the same purchases: each purchase goes into stock once.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < purchases.size(); ++i) {
                // Receiver 0 walks forwards and receiver 1 walks backwards, so both try every
                // purchase. The second receipt must still succeed, since failures must be empty,
                // yet move nothing, as the ledger check below requires.
                const auto& p = purchases[t ? purchases.size() - 1 - i : i];
                auto r = ReceivePurchase(*store, p.first);
                // Receipts are left out of the tally here and added once per purchase after the
                // join, whichever receiver won.
                if (!r) failed(p.first, r.error());
            }
        });
    }
    // Returns of both kinds.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(200 + t);
            for (int i = 0; i < 10; ++i) {
                const Lines lines = randomLines(rng);
                std::vector<ReturItem> items;
                for (const auto& [k, q] : lines) items.push_back(ReturItem{k, "Barang", q, 500, 0});
                // Alternates by thread and iteration, giving five purchase returns and five sales
                // returns per thread: ten of each, twenty in all.
                const bool beli = (i + t) % 2 == 0;
                auto r = beli ? CreateReturPembelian(*store, po, "", "", items)
                              : CreateReturPenjualan(*store, trx, "", "", items);
                // A purchase return sends goods back to the supplier; a sales return brings them
                // back onto the shelf.
                if (r) applied(lines, beli ? -1 : 1);
                else failed("retur", r.error());
            }
        });
    }
    // Shared state is read only after every thread has joined.
    for (auto& th : threads) th.join();

    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only on a non-empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
    for (const auto& p : purchases) applied(p.second, 1);
    for (const auto& k : kodes) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(stok(k), expected[k]);
    }
    // One ledger row per purchase line shows that each purchase entered stock exactly once.
    for (const auto& p : purchases) EXPECT_EQ(ledger(p.first).size(), p.second.size()) << p.first;
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur"), 20);
    // Twenty distinct ids for twenty rows means no two concurrent returns drew the same number.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT id) FROM retur"), 20);
    expectLedgerChains(*store, start);
}

// The checkout locks its products before it draws its number: tills, receipts and returns on the
// same products, their lines in opposite orders, all go through, every sale numbered once and no
// stock change lost.
TEST_F(Concurrency, CheckoutsBesideReceiptsAndReturnsLoseNothing) {
    // Fixes the day, so every checkout in this test numbers within the same day's sequence.
    ClockGuard clock(2025, 3, 4, 9, 0, 0);
    const std::vector<std::string> kodes = {"001234", "001235", "001236", "001237"};
    // Only sales returns are made here, all naming this stored sale.
    const std::string trx = returnableDocuments(kodes, 1000).first;
    std::map<std::string, double> start, expected;
    for (const auto& k : kodes) expected[k] = start[k] = stok(k);
    {
        std::vector<CartItem> semua;
        for (const auto& k : kodes) semua.push_back(line(k, 1));
        test::shopPrices(store->DB(), test::cart(semua));
    }
    std::vector<std::pair<std::string, Lines>> purchases;
    for (int i = 0; i < 8; ++i) {
        Lines lines;
        // Every purchase's lines are reversed, so receipts lock codes in descending order while
        // tills lock them in random order.
        for (size_t j = 0; j < kodes.size(); ++j) lines.push_back({kodes[(i + j) % kodes.size()], double(i % 3 + 1)});
        std::reverse(lines.begin(), lines.end());
        std::vector<PurchaseItem> items;
        for (const auto& [k, q] : lines) items.push_back(PurchaseItem{k, "Barang", "Pcs", 1000, q});
        // The single receiver below takes each purchase once and no failure is allowed, so its
        // quantities are added to the expectation up front.
        auto no = CreatePurchase(*store, "SUP-0001", "Supplier", items, "", "KREDIT", "2025-04-01");
        ASSERT_TRUE(no) << no.error().msg;
        purchases.push_back({*no, lines});
        for (const auto& [k, q] : lines) expected[k] += q;
    }

    std::mutex mu;
    std::vector<std::string> failures, numbers;
    auto failed = [&](const std::string& what, const Error& e) {
        std::lock_guard lk(mu);
        failures.push_back(what + ": " + e.msg);
    };
    auto shuffled = [&](std::mt19937& rng) {
        std::vector<std::string> order = kodes;
        std::shuffle(order.begin(), order.end(), rng);
        // Keeps 2 to 4 distinct codes: 2 + rng() % 3.
        order.resize(2 + rng() % (order.size() - 1));
        return order;
    };
    // 3 tills × 12 sales = 36 sale numbers expected.
    constexpr int kTills = 3, kSales = 12;
    std::vector<std::thread> threads;
    for (int t = 0; t < kTills; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 rng(300 + t);
            for (int i = 0; i < kSales; ++i) {
                std::vector<CartItem> items;
                for (const auto& k : shuffled(rng)) items.push_back(line(k, int64_t(1 + rng() % 3)));
                Transaction sale = cart(items);
                // PayAndPrint fills in sale.No, which is read only after it succeeds.
                auto r = PayAndPrint(*store, sale);
                if (!r) {
                    failed("penjualan", r.error());
                    continue;
                }
                std::lock_guard lk(mu);
                numbers.push_back(sale.No);
                for (const auto& it : items) expected[it.Kode] -= double(it.Qty);
            }
        });
    // The receiver walks the purchases newest first.
    threads.emplace_back([&] {
        for (auto p = purchases.rbegin(); p != purchases.rend(); ++p)
            if (auto r = ReceivePurchase(*store, p->first); !r) failed(p->first, r.error());
    });
    threads.emplace_back([&] {
        std::mt19937 rng(400);
        for (int i = 0; i < 8; ++i) {
            std::vector<ReturItem> items;
            Lines lines;
            for (const auto& k : shuffled(rng)) {
                items.push_back(ReturItem{k, "Barang", 1, 500, 0});
                lines.push_back({k, 1});
            }
            // Returns lock codes in descending order, crossing the tills' random orders.
            std::sort(items.begin(), items.end(), [](const ReturItem& a, const ReturItem& b) { return a.Kode > b.Kode; });
            // Each return takes 1 unit of 2 to 4 codes; eight returns take at most 8 of a code
            // against the 1000 sold.
            auto r = CreateReturPenjualan(*store, trx, "", "", items);
            if (!r) {
                failed("retur", r.error());
                continue;
            }
            std::lock_guard lk(mu);
            for (const auto& [k, q] : lines) expected[k] += q;
        }
    });
    for (auto& th : threads) th.join();

    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
    // Checked before sorting, because the loop below indexes by exact count.
    ASSERT_EQ(numbers.size(), size_t(kTills * kSales));
    std::sort(numbers.begin(), numbers.end());
    // The sale the returns name is the first one: the tills' numbers follow it.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], formatSaleNo("20250304", int64_t(i) + 2)) << "unique and without gaps";
    for (const auto& k : kodes) EXPECT_DOUBLE_EQ(stok(k), expected[k]) << k;
    expectLedgerChains(*store, start);
}

// Returns of one product from one sale, recorded at the same moment on several tills: together
// they never take back more than the sale held, and every refusal is the limit's.
TEST_F(Concurrency, ReturnsOfOneSaleAtOnceNeverTakeMoreThanItHeld) {
    product("R-1", "Produk", 5);
    product("R-2", "Produk Lain", 5);
    // The sale holds 10 of each product, while the stock starts at 5 because storing the sale
    // moves none.
    storedSale("TRX-20250101-0042", {{"R-1", 10, 10000}, {"R-2", 10, 10000}});
    // 4 × 5 = 20 attempts to return one R-1 against the 10 sold, so exactly half must succeed.
    constexpr int kThreads = 4, kEach = 5;
    std::mutex mu;
    int recorded = 0;
    std::vector<std::string> other;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Half the returns also take one of the other product, so locks overlap both ways.
                std::vector<ReturItem> items{ReturItem{"R-1", "", 1, 0, 0}};
                // When t + i is odd, R-2 is put first, so some returns lock R-2 then R-1 while
                // others lock R-1 alone.
                if ((t + i) % 2) items.insert(items.begin(), ReturItem{"R-2", "", 1, 0, 0});
                auto r = CreateReturPenjualan(*store, "TRX-20250101-0042", "", "", items);
                std::lock_guard lk(mu);
                if (r) ++recorded;
                else if (r.error().msg.find("melebihi yang bisa dikembalikan") == std::string::npos)
                    other.push_back(r.error().msg);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(other.empty()) << other.front();
    EXPECT_EQ(recorded, 10);
    EXPECT_DOUBLE_EQ(num("SELECT SUM(qty) FROM retur_item WHERE kode = 'R-1'"), 10);
    // Only an upper bound, because an R-2 line is lost whenever its return is refused for R-1.
    EXPECT_LE(num("SELECT SUM(qty) FROM retur_item WHERE kode = 'R-2'"), 10);
    // 5 on the shelf + 10 returned = 15.
    EXPECT_DOUBLE_EQ(stok("R-1"), 15);
    expectLedgerChains(*store, {{"R-1", 5}, {"R-2", 5}});
}

TEST_F(Concurrency, DocumentsCreatedAtTheSameMomentGetDistinctNumbers) {
    product("N-1", "Produk", 1000);
    const auto [trx, po] = returnableDocuments({"N-1"}, 1000);
    constexpr int kThreads = 4, kEach = 6;
    std::mutex mu;
    std::vector<std::string> numbers;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Result<std::string> r;
                // Across 4 threads × 6 iterations, each residue occurs six times, so each document
                // kind is created six times.
                switch ((t + i) % 4) {
                    case 0:
                        r = CreatePurchase(*store, "", "", {PurchaseItem{"N-1", "Produk", "Pcs", 10, 1}}, "", "", "");
                        break;
                    // Opening a count moves no stock; only the two return kinds change N-1.
                    case 1: r = CreateOpname(*store, "TOKO", ""); break;
                    case 2: r = CreateReturPenjualan(*store, trx, "", "", {ReturItem{"N-1", "Produk", 1, 10, 0}}); break;
                    default: r = CreateReturPembelian(*store, po, "", "", {ReturItem{"N-1", "Produk", 1, 10, 0}}); break;
                }
                std::lock_guard lk(mu);
                if (r) numbers.push_back(*r);
                else failures.push_back(r.error().msg);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    // A set of the same size as the list means no number repeated across kinds or threads.
    EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());
    EXPECT_EQ(int(numbers.size()), kThreads * kEach);
    // Returns moved N-1 both ways, one unit per document.
    const double expected = 1000 + double(count("SELECT COUNT(*) FROM retur WHERE tipe = 'PENJUALAN'")) -
                            double(count("SELECT COUNT(*) FROM retur WHERE tipe = 'PEMBELIAN'"));
    EXPECT_DOUBLE_EQ(stok("N-1"), expected);
    expectLedgerChains(*store, {{"N-1", 1000}});
}

TEST_F(Concurrency, SimultaneousInstalmentsAreMeasuredAgainstEachOther) {
    // One line of 1 × 100000 on credit gives a debt of 100000.
    auto no = CreatePurchase(*store, "SUP-0001", "Supplier", {PurchaseItem{"001234", "Mi", "Pcs", 100000, 1}}, "",
                             "KREDIT", "2025-02-01");
    ASSERT_TRUE(no);
    ASSERT_TRUE(ReceivePurchase(*store, *no));
    // Each thread writes only its own slot, so no lock is needed.
    std::vector<Result<double>> results(2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] { results[t] = BayarHutang(*store, *no, 60000, "TRANSFER", ""); });
    for (auto& th : threads) th.join();
    int ok = 0;
    for (const auto& r : results) {
        if (r) {
            ++ok;
            // The result is the remaining debt: 100000 − 60000 = 40000.
            EXPECT_DOUBLE_EQ(*r, 40000);
        } else {
            EXPECT_EQ(r.error().msg, "nominal melebihi sisa hutang Rp 40.000");
        }
    }
    EXPECT_EQ(ok, 1);
    EXPECT_DOUBLE_EQ(num("SELECT dibayar FROM pembelian WHERE id = ?", {*no}), 60000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pembayaran_hutang"), 1);
}

TEST_F(Concurrency, TwoApprovalsOfOneCountApplyItOnce) {
    auto id = CreateOpname(*store, "GUDANG", "");
    ASSERT_TRUE(id);
    const double awal = stok("001234");
    ASSERT_TRUE(UpdateOpnameItem(
        *store, count("SELECT id FROM opname_item WHERE opname_id = ? AND kode = '001234'", {*id}), awal - 4));
    std::vector<Result<void>> results(2);
    std::vector<std::thread> threads;
    // Both approvals run at once and both must report success.
    for (int t = 0; t < 2; ++t) threads.emplace_back([&, t] { results[t] = FinalizeOpname(*store, *id); });
    for (auto& th : threads) th.join();
    for (const auto& r : results) EXPECT_TRUE(r) << r.error().msg;
    EXPECT_DOUBLE_EQ(stok("001234"), awal - 4);
    // A single ledger row shows the difference was applied once.
    EXPECT_EQ(ledger(*id).size(), 1u);
}

}  // namespace
}  // namespace kel
