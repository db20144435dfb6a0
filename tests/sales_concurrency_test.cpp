// Several tills on one database, through the page's operations: no sale, stock change, ledger row
// or outbox row may be lost, and a held cart goes to exactly one till. Also the operations' JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "app/operations.hpp"
#include "sales_fixture.hpp"

namespace kel::test {
namespace {

Dispatcher salesOps() {
    Dispatcher d;
    registerSalesOps(d);
    return d;
}

TEST(SalesTills, ConcurrentCheckoutsLoseNothing) {
    AppOn env;
    StorePtr store = env.store();
    ASSERT_TRUE(store);
    const Dispatcher ops = salesOps();
    // The sale numbers expected below are built from the day 20240701, so checkouts under this
    // clock must number their sales within that day.
    ClockGuard clock(2024, 7, 1, 12, 0, 0);
    const std::vector<std::string> kode = {"001234", "001235", "001236", "001237", "001238"};
    {
        std::vector<CartItem> semua;
        for (const auto& k : kode) semua.push_back(line(k, 1));
        shopPrices(store->DB(), cart(semua));
    }
    // Stok per code before any checkout; the final stok and the mutasi_stok chain are both checked
    // against these values.
    std::map<std::string, double> awal;
    for (const auto& k : kode) {
        auto r = store->DB().queryRow("SELECT stok FROM produk WHERE kode = ?", {k});
        ASSERT_TRUE(r && *r);
        awal[k] = (*r)->f64(0);
    }

    // 4 tills times 15 sales gives 60 checkouts, so 60 sale numbers, receipts and outbox rows are
    // expected.
    constexpr int kTills = 4, kSales = 15;
    struct Done {
        int status;
        std::string no;
        std::string err;
    };
    // Each till thread appends only to its own vector, so the threads never write to the same
    // container.
    std::vector<std::vector<Done>> done(kTills);
    // Filled completely before the threads start, so the threads only read it.
    std::map<std::string, double> sold;
    std::vector<std::thread> tills;
    StdoutCapture out;
    for (int till = 0; till < kTills; ++till) {
        // Each till takes three overlapping products, odd tills in the opposite order.
        std::vector<CartItem> items;
        // Till t takes kode[t], kode[t+1] and kode[t+2] (modulo 5) with quantities t+1, t+2 and
        // t+3. For example, till 3 takes 001237 x4, 001238 x5 and 001234 x6, so neighbouring tills
        // share products.
        for (int j = 0; j < 3; ++j) items.push_back(line(kode[(till + j) % kode.size()], till + j + 1));
        // Reversing the odd tills makes concurrent carts reach shared products in opposite orders.
        if (till % 2) std::reverse(items.begin(), items.end());
        // Expected stok drop per code. For 001234, till 0 sells 1 and till 3 sells 6 per sale, so
        // the drop is (1+6)*15 = 105.
        for (const auto& it : items) sold[it.Kode] += static_cast<double>(it.Qty) * kSales;
        const json arg = json::array({toJSON(cart(items))});
        tills.emplace_back([&, till, arg] {
            for (int i = 0; i < kSales; ++i) {
                OpOutcome o = ops.call(*env.app, "PayAndPrint", arg);
                Done d{o.status, "", ""};
                // Only a successful call has result.no. A failed call leaves no empty and puts its
                // message in err instead.
                if (o.body.contains("result")) d.no = o.body["result"]["no"].get<std::string>();
                if (o.body.contains("error")) d.err = o.body["error"].get<std::string>();
                done[till].push_back(d);
            }
        });
    }
    for (auto& t : tills) t.join();
    const std::string printed = out.finish();

    std::vector<std::string> numbers;
    for (const auto& till : done)
        for (const auto& d : till) {
            EXPECT_EQ(d.status, 200);
            EXPECT_EQ(d.err, "") << "every sale goes through";
            numbers.push_back(d.no);
        }
    // Every call is recorded even when it fails, so this count proves only that all 60 calls
    // returned, not that all 60 succeeded.
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kTills * kSales));
    // After a lexical sort, the numbers must match 1..60 in order. This relies on formatSaleNo
    // padding the counter to a fixed width, as in TRX-20240501-0001.
    std::sort(numbers.begin(), numbers.end());
    const std::string hari = "20240701";
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], formatSaleNo(hari, static_cast<int64_t>(i) + 1)) << "unique and without gaps";

    size_t receipts = 0;
    // Searching again from pos + 1 counts each receipt marker once in all the captured stdout.
    for (size_t pos = printed.find("[CETAK STRUK] "); pos != std::string::npos;
         pos = printed.find("[CETAK STRUK] ", pos + 1))
        ++receipts;
    EXPECT_EQ(receipts, numbers.size());

    auto& db = store->DB();
    for (const auto& k : kode) {
        SCOPED_TRACE(k);
        auto st = db.queryRow("SELECT stok FROM produk WHERE kode = ?", {k});
        ASSERT_TRUE(st && *st);
        // Stok values are whole numbers, so exact equality on doubles holds when no sale is lost
        // or doubled.
        EXPECT_EQ((*st)->f64(0), awal[k] - sold[k]);
        // The ledger chains from the start balance to the final one without a gap.
        auto rows = db.query("SELECT delta, saldo FROM mutasi_stok WHERE kode = ? ORDER BY id", {k});
        ASSERT_TRUE(rows);
        double saldo = awal[k], total = 0;
        for (const auto& r : *rows) {
            // Each row's saldo must equal the previous saldo plus its own delta. A lost or
            // interleaved update would break this chain.
            EXPECT_EQ(r.f64(1), saldo + r.f64(0));
            saldo = r.f64(1);
            total += r.f64(0);
        }
        EXPECT_EQ(saldo, (*st)->f64(0));
        // The deltas are negative sales, so they sum to minus the expected drop.
        EXPECT_EQ(total, -sold[k]);
    }
    auto perSale = db.query("SELECT p.id, COUNT(o.id) FROM penjualan p LEFT JOIN sync_outbox o ON o.trx_id = p.id "
                            "GROUP BY p.id");
    ASSERT_TRUE(perSale);
    EXPECT_EQ(perSale->size(), numbers.size());
    for (const auto& r : *perSale) EXPECT_EQ(r.i64(1), 1) << r.str(0) << " has exactly one outbox row";
    auto outbox = db.queryRow("SELECT COUNT(*) FROM sync_outbox");
    ASSERT_TRUE(outbox && *outbox);
    // The total row count also catches outbox rows whose trx_id matches no sale, which the
    // per-sale join would not show.
    EXPECT_EQ((*outbox)->i64(0), static_cast<int64_t>(numbers.size()));
}

TEST(SalesTills, SaleChosenAsDeadlockVictimIsRunAgain) {
    AppOn env;
    StorePtr store = env.store();
    ASSERT_TRUE(store);
    const Dispatcher ops = salesOps();
    auto stokOf = [&](const char* k) {
        auto r = store->DB().queryRow("SELECT stok FROM produk WHERE kode = ?", {k});
        // A missing row yields -1e18, so any comparison with an expected stok fails instead of
        // crashing.
        return r && *r ? (*r)->f64(0) : -1e18;
    };
    shopPrices(store->DB(), cart({line("001234", 1), line("001240", 1), line("001241", 1)}));
    // A first sale, whose row the numbering lock takes.
    StdoutCapture out;
    const OpOutcome first = ops.call(*env.app, "PayAndPrint", json::array({toJSON(cart({line("001234", 1)}))}));
    ASSERT_EQ(first.status, 200) << first.body;
    const std::string firstNo = first.body["result"]["no"];
    const double x0 = stokOf("001240"), y0 = stokOf("001241");

    // Another document (made heavier, so the database picks the sale as the victim) holds the
    // numbering lock's row while the sale takes its products X and Y and then waits for that row;
    // the document then asks for Y: a deadlock.
    auto other = store->DB().begin();
    ASSERT_TRUE(other);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(other->exec("INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type) "
                                "VALUES ('2024-01-01 00:00:00', '2024-01-01', 'BEBAN', 0, 0, 'UJI')"));
    // While this transaction holds the row lock, the next sale's numbering step blocks on it.
    ASSERT_TRUE(other->queryRow("SELECT id FROM penjualan WHERE id = ? FOR UPDATE", {firstNo}));

    OpOutcome sale;
    std::thread till([&] {
        // Cart order is Y (001241) then X (001240). Runs in its own thread because it is expected
        // to block until the deadlock is resolved.
        sale = ops.call(*env.app, "PayAndPrint", json::array({toJSON(cart({line("001241", 2), line("001240", 3)}))}));
    });
    bool waiting = false;
    // Polls up to 3000 times at 10 ms, about 30 seconds, for a matching statement that has been
    // running longer than 200 ms.
    for (int i = 0; i < 3000 && !waiting; ++i) {
        // The sale's numbering lock still running after a moment: it holds X and Y and waits.
        auto r = store->DB().queryRow("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT id FROM penjualan WHERE id = ? FOR UPDATE' "
                                      "AND TIME_MS > 200");
        waiting = r && *r && (*r)->i64(0) > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting) << "the sale never waited for the numbering lock";
    // Asking for Y closes the cycle, because the sale holds Y and waits on the row this
    // transaction holds. The query can succeed only after the database aborts the sale's first
    // run.
    auto y = other->queryRow("SELECT stok FROM produk WHERE kode = '001241' FOR UPDATE");
    // Y is free again only because the sale's first run was rolled back.
    EXPECT_TRUE(y && *y) << (y ? "" : y.error().msg);
    if (y && *y) {
        // Y still shows its stok from before the sale, so the aborted run's decrement was undone.
        EXPECT_EQ((*y)->f64(0), y0);
    }
    // Releasing the row lets the sale's second run take its number and finish.
    other->rollback();
    till.join();
    out.finish();

    ASSERT_EQ(sale.status, 200) << sale.body;
    ASSERT_TRUE(sale.body.contains("result")) << sale.body;
    const std::string no = sale.body["result"]["no"];
    // Each stok drops by exactly one sale's quantity, so the aborted first run left no decrement
    // behind.
    EXPECT_EQ(stokOf("001240"), x0 - 3);
    EXPECT_EQ(stokOf("001241"), y0 - 2);
    auto n = store->DB().queryRow("SELECT (SELECT COUNT(*) FROM mutasi_stok WHERE ref_id = ?), "
                                  "(SELECT COUNT(*) FROM penjualan), (SELECT COUNT(*) FROM penjualan_item WHERE penjualan_id = ?), "
                                  "(SELECT COUNT(*) FROM sync_outbox WHERE trx_id = ?), "
                                  "(SELECT COUNT(*) FROM mutasi_stok WHERE kode = 'BEBAN')",
                                  {no, no, no});
    ASSERT_TRUE(n && *n);
    // Two mutasi_stok rows for the two cart lines. Two sales in total (the first one and this
    // one), two item rows and one outbox row, so the rerun wrote nothing twice.
    EXPECT_EQ((*n)->i64(0), 2);
    EXPECT_EQ((*n)->i64(1), 2);
    EXPECT_EQ((*n)->i64(2), 2);
    EXPECT_EQ((*n)->i64(3), 1);
    EXPECT_EQ((*n)->i64(4), 0);
}

TEST(SalesTills, HeldCartsUnderSeveralTills) {
    AppOn env;
    ASSERT_TRUE(env.store());
    const Dispatcher ops = salesOps();
    // 4 tills times 5 carts: the numbers HOLD 1..20 must all come back.
    constexpr int kTills = 4, kCarts = 5;

    // Parking at the same moment: every cart gets its own number.
    std::vector<std::vector<std::string>> parked(kTills);
    std::vector<std::thread> tills;
    for (int till = 0; till < kTills; ++till)
        tills.emplace_back([&, till] {
            for (int i = 0; i < kCarts; ++i) {
                OpOutcome o = ops.call(*env.app, "HoldTransaction", json::array({toJSON(cart({line("001234", i + 1)}))}));
                parked[till].push_back(o.body.contains("result") ? o.body["result"].get<std::string>()
                                                                 : "error: " + o.body.dump());
            }
        });
    for (auto& t : tills) t.join();
    std::set<std::string> numbers;
    for (const auto& p : parked) numbers.insert(p.begin(), p.end());
    std::set<std::string> want;
    for (int i = 1; i <= kTills * kCarts; ++i) want.insert(formatHoldNo(i));
    // Comparing sets catches both duplicates, which shrink the set, and gaps.
    EXPECT_EQ(numbers, want);

    // Two tills resuming the same cart: exactly one gets it.
    for (const auto& no : want) {
        SCOPED_TRACE(no);
        json got[2];
        std::thread a([&] { got[0] = ops.call(*env.app, "ResumeTransaction", json::array({no})).body; });
        std::thread b([&] { got[1] = ops.call(*env.app, "ResumeTransaction", json::array({no})).body; });
        a.join();
        b.join();
        // Both callers must get a result. The loser's result is null, not an error.
        ASSERT_TRUE(got[0].contains("result") && got[1].contains("result")) << got[0] << got[1];
        const int winners = (got[0]["result"].is_null() ? 0 : 1) + (got[1]["result"].is_null() ? 0 : 1);
        EXPECT_EQ(winners, 1);
        const json& cartJ = got[0]["result"].is_null() ? got[1]["result"] : got[0]["result"];
        // Whichever call won must have returned the cart with the number that was asked for.
        EXPECT_EQ(cartJ["id"], no);
    }
    OpOutcome left = ops.call(*env.app, "GetHeldTransactions", json::array());
    // Every held cart was resumed exactly once above, so none are left.
    EXPECT_EQ(left.body, json({{"result", json::array()}}));
}

TEST(SalesTills, TillsRedeemingTheSamePointsSpendThemOnce) {
    AppOn env;
    StorePtr store = env.store();
    ASSERT_TRUE(store);
    const Dispatcher ops = salesOps();
    auto id = store->DB().queryRow("SELECT id FROM pelanggan WHERE kode = 'PL-0002'");
    ASSERT_TRUE(id && *id);
    const int64_t plg = (*id)->i64(0);
    // Only the first of the four sales can afford 60 points: 100 - 60 + 1 earned = 41, and 41 is
    // less than 60.
    ASSERT_TRUE(store->DB().exec("UPDATE pelanggan SET poin = 100 WHERE id = ?", {plg}));

    // Four tills at once, each trading 60 of the customer's 100 points on a 15000 sale (Dewi's level:
    // 5 % off, 14 250, which earns 1 point; 8 250 left to pay).
    constexpr int kTills = 4;
    Transaction t = cart({line("001237", 1, 15000)});
    shopPrices(store->DB(), t);
    t.PelangganID = plg;
    t.PoinKeluar = 60;
    price(t, {.pelanggan = PelangganHarga{5, 1.2, 100}}, 9000);
    ASSERT_EQ(t.TotalAkhir, 14250);
    ASSERT_EQ(t.PoinMasuk, 1);
    const json arg = json::array({toJSON(t)});
    std::vector<json> got(kTills);
    std::vector<std::thread> tills;
    // All four threads send the identical cart with the same 60-point redemption.
    for (int i = 0; i < kTills; ++i) tills.emplace_back([&, i] { got[i] = ops.call(*env.app, "PayAndPrint", arg).body; });
    for (auto& th : tills) th.join();

    int sold = 0;
    for (const auto& g : got) {
        if (g.contains("result")) {
            ++sold;
            continue;
        }
        // A losing till must see the balance that the winning sale left behind.
        EXPECT_EQ(g.value("error", ""), "poin pelanggan tidak cukup: tersedia 41, ditukar 60");
    }
    EXPECT_EQ(sold, 1);
    auto saldo = store->DB().queryRow("SELECT poin FROM pelanggan WHERE id = ?", {plg});
    ASSERT_TRUE(saldo && *saldo);
    // The balance is deducted once and credited once.
    EXPECT_EQ((*saldo)->i64(0), 41);
    // Rows with masuk = 0 are the deductions. There must be exactly one of them, for 60 points.
    auto rows = store->DB().queryRow("SELECT COUNT(*), COALESCE(SUM(poin), 0) FROM mutasi_poin WHERE pelanggan_id = ? AND masuk = 0",
                                     {plg});
    ASSERT_TRUE(rows && *rows);
    EXPECT_EQ((*rows)->i64(0), 1);
    EXPECT_EQ((*rows)->f64(1), 60);
    auto penjualan = store->DB().queryRow("SELECT COUNT(*) FROM penjualan");
    ASSERT_TRUE(penjualan && *penjualan);
    // The refused redemptions must leave no sale row.
    EXPECT_EQ((*penjualan)->i64(0), 1);
}

TEST(SalesBridge, OperationsAnswerWithTheirJSONKeys) {
    AppOn env;
    StorePtr store = env.store();
    ASSERT_TRUE(store);
    const Dispatcher ops = salesOps();
    ClockGuard clock(2024, 5, 1, 10, 20, 30);

    // Checkout prints its receipt line for a stored sale only, with that sale's number.
    Transaction t = cart({line("001251", 2, 10000), line("001252", 1, 15000)}, 50000);
    shopPrices(store->DB(), t);
    t.Metode = "QRIS";
    StdoutCapture out;
    OpOutcome paid = ops.call(*env.app, "PayAndPrint", json::array({toJSON(t)}));
    // A 10000 cart paid with 9000 is refused, so no receipt line is printed for it.
    Transaction shortCash = cart({line("001251", 1, 10000)}, 9000);
    OpOutcome refused = ops.call(*env.app, "PayAndPrint", json::array({toJSON(shortCash)}));
    const std::string printed = out.finish();
    // Exactly one receipt line: the refused checkout prints nothing, and the stored sale gets
    // number 0001 for this date.
    EXPECT_EQ(printed, "[CETAK STRUK] TRX-20240501-0001 total=35000 metode=QRIS\n");
    ASSERT_EQ(paid.status, 200) << paid.body;
    const json& r = paid.body["result"];
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items()) keys.push_back(k);
    // The expected keys are listed in the order items() yields them.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "no", "waktu", "tanggal", "kasir", "shift", "pelangganNama",
                                              "pelangganDiskon", "poinMasuk", "poinKeluar", "items", "subtotal",
                                              "diskon", "ppn", "totalAkhir", "metode", "bayar", "kembali", "caraBayar",
                                              "jatuhTempo", "levelHarga"}))
        << "pelangganId is left out for a walk-in customer";
    EXPECT_EQ(r["kembali"], 15000);
    EXPECT_EQ(r["items"][0]["qty"], 2);
    EXPECT_EQ(refused.body, json({{"error", "uang kurang: bayar Rp 9.000, total Rp 10.000"}}));

    // The other operations, with the keys the page reads.
    struct Case {
        const char* op;
        json args;
        std::function<void(const json&)> check;
    };
    const Case cases[] = {
        {"ListSales", json::array({"2024-05-01"}),
         [](const json& j) {
             ASSERT_EQ(j.size(), 1u);
             for (const char* k : {"id", "no", "waktu", "kasir", "shift", "metode", "total", "bayar", "kembali",
                                   "status", "itemCount", "qty", "pelangganNama", "caraBayar", "jatuhTempo", "dibayar",
                                   "sisa"})
                 EXPECT_TRUE(j[0].contains(k)) << k;
             EXPECT_EQ(j[0]["itemCount"], 2);
             // itemCount counts the two cart lines, while qty sums their quantities: 2 + 1 = 3.
             EXPECT_EQ(j[0]["qty"], 3);
         }},
        {"RecentSales", json::array({0}), [](const json& j) { EXPECT_EQ(j.size(), 1u); }},
        {"GetSaleDetail", json::array({"TRX-20240501-0001"}),
         [](const json& j) {
             for (const char* k : {"subtotal", "diskon", "ppn", "pelangganNama", "items", "riwayat", "sisa"})
                 EXPECT_TRUE(j.contains(k)) << k;
             EXPECT_EQ(j["items"][0]["kode"], "001251");
         }},
        {"GetSaleDetail", json::array({"TRX-19990101-0001"}), [](const json& j) { EXPECT_TRUE(j.is_null()); }},
        {"BayarPiutang", json::array({"TRX-20240501-0001", 1000, "TUNAI", ""}), nullptr},
        {"ListMutasi", json::array({"001252", "", "", 500}),
         [](const json& j) {
             ASSERT_EQ(j.size(), 1u);
             EXPECT_EQ(j[0]["refType"], "PENJUALAN");
             EXPECT_EQ(j[0]["refId"], "TRX-20240501-0001");
             // One unit of 001252 was sold, so there is a single ledger row of -1.
             EXPECT_EQ(j[0]["delta"], -1);
             EXPECT_TRUE(j[0].contains("saldo") && j[0].contains("catatan") && j[0].contains("tanggal"));
         }},
        {"HoldTransaction", json::array({toJSON(cart({line("001253", 1)}))}),
         [](const json& j) { EXPECT_EQ(j, "HOLD-001"); }},
        {"GetHeldTransactions", json::array(),
         [](const json& j) {
             ASSERT_EQ(j.size(), 1u);
             EXPECT_EQ(j[0]["id"], "HOLD-001");
         }},
        {"ResumeTransaction", json::array({"HOLD-001"}), [](const json& j) { EXPECT_EQ(j["id"], "HOLD-001"); }},
        {"ResumeTransaction", json::array({"HOLD-001"}), [](const json& j) { EXPECT_TRUE(j.is_null()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.args.dump());
        OpOutcome o = ops.call(*env.app, c.op, c.args);
        if (!c.check) {
            EXPECT_EQ(o.body, json({{"error", "hanya penjualan kredit yang bisa dicicil"}}));
            continue;
        }
        ASSERT_EQ(o.status, 200) << o.body;
        ASSERT_TRUE(o.body.contains("result")) << o.body;
        c.check(o.body["result"]);
    }
    const std::string outbox = "SELECT payload FROM sync_outbox WHERE trx_id = 'TRX-20240501-0001' ORDER BY id";
    auto rows = store->DB().query(outbox);
    ASSERT_TRUE(rows);
    // The refused checkout and the later calls add no outbox row for this sale.
    EXPECT_EQ(rows->size(), 1u) << "one outbox row per sale";

    // The outbox row carries the purchase prices the checkout read; the page has no door that
    // queues a sale with prices of its own.
    auto line1 = store->DB().queryRow("SELECT harga_beli FROM penjualan_item WHERE penjualan_id = "
                                      "'TRX-20240501-0001' ORDER BY id LIMIT 1");
    ASSERT_TRUE(line1 && *line1);
    // The hargaBeli in the payload must equal the harga_beli stored on the sale's first item row.
    EXPECT_EQ(json::parse((*rows)[0].str(0))["items"][0]["hargaBeli"], (*line1)->f64(0));
    // A request naming this operation with a price of its own is answered 404 and must add no
    // outbox row.
    const OpOutcome queue = ops.call(*env.app, "AntrekanTransaksi", json::array({r, json::array({111.0})}));
    EXPECT_EQ(queue.status, 404) << queue.body;
    rows = store->DB().query(outbox);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
}

}  // namespace
}  // namespace kel::test
