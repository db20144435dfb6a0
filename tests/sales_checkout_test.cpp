// Checkout against the real database: numbering, payment terms, the rows one sale writes, stock and
// ledger, points, impossible carts refused, request keys, and that a failing sale leaves nothing
// behind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <tuple>

#include "common/text.hpp"
#include "sales_fixture.hpp"
#include "schema/rekap.hpp"
#include "store/mutasi.hpp"
#include "store/stok.hpp"
#include "support/lossy_relay.hpp"

namespace kel::test {
namespace {

// Fixture for checkout tests. It adds a helper that opens a second store whose connections pass
// through a relay, so a test can drop the commit's answer on that store alone while the fixture's
// own store keeps a direct connection for checking what was stored.
class Checkout : public SalesDB {
protected:
    // A till whose connections to the database go through `relay`.
    StorePtr tillThrough(const test::LossyRelay& relay) {
        // The new store starts from the main store's database settings and changes only host and
        // port. User, schema and the rest stay the same, so both stores see the same tables.
        Config viaRelay;
        viaRelay.DB = store->cfg();
        viaRelay.DB.Host = "127.0.0.1";
        viaRelay.DB.Port = relay.port();
        // EXPECT is used rather than ASSERT because this helper returns a value and gtest's ASSERT
        // macros only work in functions that return void. On failure it returns nullptr, so the
        // caller's ASSERT_TRUE(till) stops the test.
        auto till = OpenStore(viaRelay);
        EXPECT_TRUE(till) << till.error().msg;
        return till ? *till : nullptr;
    }
};

// Worked figures: 2 × 10000 + 3 × 5000 = 35000 is the bill, 50000 is handed over, and 50000 −
// 35000 = 15000 comes back as change.
TEST_F(Checkout, CashSaleWritesSaleLinesStockLedgerAndOutboxRow) {
    // The clock is pinned so that the date part of the sale number, Waktu and Tanggal can be
    // compared as exact strings.
    ClockGuard clock(2024, 5, 1, 10, 20, 30);
    // Stock and purchase price are read before checkout. The assertions below can then be written
    // as "before minus quantity" and "copied from the product" instead of fixed numbers.
    const double stokA = stok("001234"), stokB = stok("001235");
    const double beliA = num("SELECT harga_beli FROM produk WHERE kode = '001234'");
    Transaction t = cart({line("001234", 2, 10000), line("001235", 3, 5000)}, 50000);
    // Checkout refuses any cart whose figures differ from what the shop computes (see the refusal
    // test further down). Every test therefore prices its cart this way, or with price(), before
    // paying.
    shopPrices(t);
    ASSERT_EQ(t.TotalAkhir, 35000);

    // PayAndPrint fills fields of the caller's Transaction (ID, No, Waktu, Tanggal, Kembali,
    // normalised CaraBayar), which are then checked against the stored header row.
    auto r = PayAndPrint(*store, t);
    ASSERT_TRUE(r) << r.error().msg;
    EXPECT_EQ(t.ID, "TRX-20240501-0001");
    EXPECT_EQ(t.No, t.ID);
    EXPECT_EQ(t.Waktu, "2024-05-01 10:20:30");
    EXPECT_EQ(t.Tanggal, "2024-05-01");
    EXPECT_EQ(t.Kembali, 15000);
    EXPECT_EQ(t.CaraBayar, "TUNAI");

    // Columns are read by position, 0 to 10, in the order of this SELECT. DATE_FORMAT returns the
    // time as text, so it can be compared to t.Waktu as a string.
    auto h = pool().queryRow("SELECT no, status, total, bayar, kembali, dibayar, cara_bayar, jatuh_tempo, pelanggan_id, "
                             "kasir, DATE_FORMAT(waktu,'%Y-%m-%d %H:%i:%s') FROM penjualan WHERE id = ?",
                             {t.ID});
    ASSERT_TRUE(h && *h);
    const auto& row = **h;
    EXPECT_EQ(row.str(0), t.No);
    EXPECT_EQ(row.str(1), "SELESAI");
    EXPECT_EQ(row.f64(2), 35000);
    EXPECT_EQ(row.f64(3), 50000);
    EXPECT_EQ(row.f64(4), 15000);
    // For a cash sale dibayar holds the bill (35000), not the cash handed over (50000). bayar and
    // kembali keep the tender and the change.
    EXPECT_EQ(row.f64(5), 35000) << "a cash sale records the total as paid";
    EXPECT_EQ(row.str(6), "TUNAI");
    // Cash sale without a customer: both the due date and the customer link are NULL, not empty or
    // zero.
    EXPECT_TRUE(row.isNull(7));
    EXPECT_TRUE(row.isNull(8));
    EXPECT_EQ(row.str(9), "Sari");
    EXPECT_EQ(row.str(10), "2024-05-01 10:20:30");

    auto items = pool().query("SELECT kode, qty, harga_beli, total FROM penjualan_item WHERE penjualan_id = ? ORDER BY id",
                              {t.ID});
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].str(0), "001234");
    EXPECT_EQ((*items)[0].f64(1), 2);
    // The purchase price on the line must equal the product's. The GT check that follows keeps
    // this equality from passing as 0 == 0 when the product has no price.
    EXPECT_DOUBLE_EQ((*items)[0].f64(2), beliA);
    EXPECT_GT(beliA, 0);
    // Second line: 3 × 5000 = 15000, stored as the line total.
    EXPECT_EQ((*items)[1].f64(3), 15000);

    EXPECT_EQ(stok("001234"), stokA - 2);
    EXPECT_EQ(stok("001235"), stokB - 3);
    // Arguments are code, from-day, to-day and limit. A limit of 0 counts as "below 1", which the
    // listing test shows means the 200 newest rows. Exactly one row means one ledger row per cart
    // line.
    auto ledger = ListMutasi(*store, "001234", "", "", 0);
    ASSERT_TRUE(ledger) << ledger.error().msg;
    ASSERT_EQ(ledger->size(), 1u);
    const auto& m = (*ledger)[0];
    EXPECT_EQ(m.Delta, -2);
    EXPECT_EQ(m.Saldo, stokA - 2);
    EXPECT_EQ(m.RefType, "PENJUALAN");
    EXPECT_EQ(m.RefID, t.ID);
    EXPECT_EQ(m.Catatan, "Penjualan TRX-20240501-0001");
    // Ledger times come back in a form with 'T' between date and time. Only the first 19
    // characters are compared, so any suffix after the seconds is ignored.
    EXPECT_EQ(m.Waktu.substr(0, 19), "2024-05-01T10:20:30");
    EXPECT_EQ(m.Tanggal.substr(0, 19), "2024-05-01T00:00:00");

    // Each sale queues exactly one unsent outbox row (terkirim NULL), keyed by both its id and its
    // number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_outbox WHERE trx_id = ? AND no = ? AND terkirim IS NULL", {t.ID, t.No}),
              1);
    // A cash sale writes no receivable-payment rows. Those appear only for credit down payments
    // and redeemed points on credit.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pembayaran_piutang"), 0);
}

// The number is the prefix, today's date and one more than the largest sequence found in any
// existing id, whatever that id's day. Four digits is the minimum width, and wider sequences are
// written in full.
TEST_F(Checkout, NumberIsNumericGreatestSequencePlusOneAcrossDays) {
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        const char* want;
    };
    // Worked cases: yesterday's 0042 makes today 0043. Compared as text, "9999" sorts above
    // "10000", which would give 10000 a second time; compared as numbers the maximum is 10000,
    // giving 10001. 0120 beats a later-dated 0007, so the maximum is taken by sequence and not by
    // date or id order.
    const Case cases[] = {
        {"first sale of the database", {}, "TRX-20240502-0001"},
        {"runs on from yesterday", {"TRX-20240501-0042"}, "TRX-20240502-0043"},
        {"past four digits the numbers compare as numbers", {"TRX-20240502-9999", "TRX-20240502-10000"},
         "TRX-20240502-10001"},
        {"a sale dated later with a smaller sequence (clock set back) does not win",
         {"TRX-20240501-0120", "TRX-20240503-0007"}, "TRX-20240502-0121"},
        // Ids written around the program count as their number casts: the leading digits, or 0.
        {"a number followed by letters counts by its digits", {"TRX-20240501-0042", "TRX-20240501-0150b"},
         "TRX-20240502-0151"},
        {"an id without a number counts as 0", {"TRX-20240501-0007", "TRX-lama"}, "TRX-20240502-0008"},
    };
    ClockGuard clock(2024, 5, 2, 9, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied in every case so that only the case's own ids feed the sequence.
        exec("DELETE FROM sync_outbox");
        exec("DELETE FROM penjualan");
        // Rows are inserted directly, outside checkout, with id and no equal and the smallest set
        // of columns. The numbering must read them like any other sale.
        for (const auto& id : c.existing)
            exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, metode) "
                 "VALUES (?, ?, '2024-05-01 08:00:00', '2024-05-01', 'Sari', 'Pagi', 'TUNAI')",
                 {id, id});
        Transaction t = cart({line("001236", 1)});
        shopPrices(t);
        auto r = PayAndPrint(*store, t);
        ASSERT_TRUE(r) << r.error().msg;
        EXPECT_EQ(t.No, c.want);
        // A row exists under the expected number, which shows that id and number are the same
        // value.
        EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE id = ?", {std::string(c.want)}), 1);
    }
}

TEST_F(Checkout, PaymentTermsAreCheckedInOrderAndFailuresStoreNothing) {
    ClockGuard clock(2024, 2, 10, 11, 0, 0);
    // The cases below attach this customer. The assertion after it checks that the customer has no
    // discount, so every cart, with or without a customer, keeps the 15000 total the expected
    // figures assume.
    const int64_t plg = pelangganId("PL-0001");
    ASSERT_GT(plg, 0);
    ASSERT_EQ(pelangganHarga(plg).diskonPersen, 0) << "the carts below are priced without a customer discount";
    struct Case {
        const char* name;
        std::string cara;
        double bayar;
        std::optional<int64_t> pelanggan;
        std::string jatuhTempo;
        // An empty wantErr means the sale must succeed. Otherwise it holds the exact message
        // PayAndPrint must return.
        std::string wantErr;  // empty: the sale goes through
        std::string wantCara;
        double wantKembali, wantDibayar;
        // Number of down-payment rows expected in pembayaran_piutang: 1 when a credit sale carries
        // a positive Bayar, else 0.
        int64_t wantDP;  // down-payment rows
    };
    // Every cart totals 15000.
    const std::vector<Case> cases = {
        {"cash, exact amount", "TUNAI", 15000, {}, "", "", "TUNAI", 0, 15000, 0},
        {"cash, change", "TUNAI", 20000, {}, "", "", "TUNAI", 5000, 15000, 0},
        {"empty terms mean cash", "", 15000, {}, "", "", "TUNAI", 0, 15000, 0},
        {"cash, one rupiah short", "TUNAI", 14999, {}, "", "uang kurang: bayar Rp 14.999, total Rp 15.000", "", 0, 0, 0},
        {"unknown terms", "CICIL", 15000, plg, "2024-03-01", "cara bayar harus TUNAI atau KREDIT", "", 0, 0, 0},
        {"credit in lower case with blanks, no down payment", "  kredit ", 0, plg, "2024-03-01", "", "KREDIT", 0, 0, 0},
        {"credit, down payment", "KREDIT", 5000, plg, "2024-02-29", "", "KREDIT", 0, 5000, 1},
        {"credit due on the sale's own day", "KREDIT", 0, plg, "2024-02-10", "", "KREDIT", 0, 0, 0},
        {"credit due the day before the sale", "KREDIT", 0, plg, "2024-02-09",
         "jatuh tempo 2024-02-09 sebelum tanggal penjualan 2024-02-10", "", 0, 0, 0},
        {"credit, down payment equal to the total", "KREDIT", 15000, plg, "2024-03-01", "", "KREDIT", 0, 15000, 1},
        {"credit without customer, even with a bad date", "KREDIT", 0, {}, "2024-02-30",
         "penjualan kredit wajib pilih pelanggan terdaftar", "", 0, 0, 0},
        {"credit with customer id 0", "KREDIT", 0, 0, "2024-03-01", "penjualan kredit wajib pilih pelanggan terdaftar",
         "", 0, 0, 0},
        {"credit due on 30 February, before the down-payment check", "KREDIT", -1, plg, "2024-02-30",
         "penjualan kredit wajib punya jatuh tempo (YYYY-MM-DD)", "", 0, 0, 0},
        {"credit due 29 February of a common year", "KREDIT", 0, plg, "2023-02-29",
         "penjualan kredit wajib punya jatuh tempo (YYYY-MM-DD)", "", 0, 0, 0},
        {"credit due date without padding", "KREDIT", 0, plg, "2024-3-01",
         "penjualan kredit wajib punya jatuh tempo (YYYY-MM-DD)", "", 0, 0, 0},
        {"credit without due date", "KREDIT", 0, plg, "", "penjualan kredit wajib punya jatuh tempo (YYYY-MM-DD)", "",
         0, 0, 0},
        {"credit, negative down payment", "KREDIT", -1, plg, "2024-03-01", "DP harus antara 0 dan total belanja", "", 0,
         0, 0},
        {"credit, down payment above the total", "KREDIT", 15001, plg, "2024-03-01",
         "DP harus antara 0 dan total belanja", "", 0, 0, 0},
    };
    // Case order shows the order of the checks. Without a customer, the customer error wins over
    // an invalid date. An invalid date wins over a −1 down payment. Credit takes no change, so
    // wantKembali is 0 even when the down payment equals the total. Terms are trimmed and
    // upper-cased ("  kredit " becomes KREDIT).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stock and the fixture's traces are taken before each attempt, so a refused sale can be
        // shown to have changed neither.
        const double before = stok("001237");
        const Traces tracesBefore = traces();
        Transaction t = cart({line("001237", 1, 15000)});
        shopPrices(t);
        t.CaraBayar = c.cara;
        t.Bayar = c.bayar;
        t.PelangganID = c.pelanggan;
        t.JatuhTempo = c.jatuhTempo;
        auto r = PayAndPrint(*store, t);
        // The number is assigned before any check, so even a refused sale carries a number of the
        // pinned day in t.No.
        EXPECT_TRUE(t.No.starts_with("TRX-20240210-")) << "the number is set even when the sale fails: " << t.No;
        if (!c.wantErr.empty()) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.wantErr);
            EXPECT_EQ(traces(), tracesBefore);
            EXPECT_EQ(stok("001237"), before);
            continue;
        }
        ASSERT_TRUE(r) << r.error().msg;
        EXPECT_EQ(t.CaraBayar, c.wantCara);
        EXPECT_EQ(t.Kembali, c.wantKembali);
        EXPECT_EQ(num("SELECT dibayar FROM penjualan WHERE id = ?", {t.ID}), c.wantDibayar);
        EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE id = ? AND cara_bayar = ?", {t.ID, c.wantCara}), 1);
        // A down payment is one row whose amount is the Bayar sent, with method TUNAI and the note
        // "DP penjualan <number>". The next query shows no other row exists for the sale.
        EXPECT_EQ(count("SELECT COUNT(*) FROM pembayaran_piutang WHERE penjualan_id = ? AND jumlah = ? AND "
                        "catatan = ? AND metode = 'TUNAI'",
                        {t.ID, c.bayar, "DP penjualan " + t.No}),
                  c.wantDP);
        EXPECT_EQ(count("SELECT COUNT(*) FROM pembayaran_piutang WHERE penjualan_id = ?", {t.ID}), c.wantDP);
        if (c.wantCara == "KREDIT") {
            // The due date is stored exactly as given. A due date equal to the sale's own day is
            // accepted; the day before is refused.
            EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE id = ? AND jatuh_tempo = ?", {t.ID, c.jatuhTempo}), 1);
        }
        EXPECT_EQ(stok("001237"), before - 1);
    }
}

// The customer's stored name is fetched up front. The cases give a blank name and expect checkout
// to replace it with the stored one.
TEST_F(Checkout, CustomerNameAndPointsBooked) {
    const int64_t plg = pelangganId("PL-0002");
    // An immediately invoked lambda gives an empty string when the query fails or finds no row, so
    // the ASSERT below catches both.
    const std::string nama = [&] {
        auto r = pool().queryRow("SELECT nama FROM pelanggan WHERE id = ?", {plg});
        return r && *r ? (*r)->str(0) : std::string();
    }();
    ASSERT_FALSE(nama.empty());
    // 65 000 less Dewi's 5 % (3 250) is 61 750, which earns floor(6.175 × 1.2) = 7 points; walk-in,
    // floor(6.5) = 6 that nobody is credited.
    struct Case {
        const char* name;
        std::optional<int64_t> pelanggan;
        double start, keluar, want;
        // Expected mutasi_poin rows in insertion order: masuk 1 for points earned, 0 for points
        // redeemed.
        std::vector<std::pair<int, double>> rows;  // (masuk, poin) of mutasi_poin, in order
    };
    // Balances: 30 + 7 − 5 = 32 and 30 + 7 − 30 = 7. The earned row is always written before the
    // redeemed one. For the walk-in case the balance stays at its starting 30, because no customer
    // is linked.
    const std::vector<Case> cases = {
        {"earned before redeemed", plg, 30, 5, 32, {{1, 7}, {0, 5}}},
        {"the whole balance redeemed", plg, 30, 30, 7, {{1, 7}, {0, 30}}},
        {"earning only", plg, 0, 0, 7, {{1, 7}}},
        {"walk-in customer: earned points are booked nowhere", std::nullopt, 30, 0, 30, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case resets the customer's balance and empties the points ledger, so the counts
        // and order below belong to that case alone.
        exec("UPDATE pelanggan SET poin = ? WHERE id = ?", {c.start, plg});
        exec("DELETE FROM mutasi_poin");
        Transaction t = cart({line("001238", 1, 65000)});
        shopPrices(t);
        t.PelangganID = c.pelanggan;
        // A blank "  " name for a registered customer exercises the replacement with the stored
        // name. The walk-in keeps its own label.
        t.PelangganNama = c.pelanggan ? "  " : "Umum";
        t.PoinKeluar = c.keluar;
        // Only the registered case is re-priced with the customer's level. The walk-in keeps the
        // figures from shopPrices, which is why it earns 6 points instead of 7.
        if (c.pelanggan) price(t, {.pelanggan = pelangganHarga(plg)});
        EXPECT_EQ(t.PoinMasuk, c.pelanggan ? 7 : 6);
        auto r = PayAndPrint(*store, t);
        ASSERT_TRUE(r) << r.error().msg;
        // The balance is checked even in the walk-in case, where it must still equal c.start.
        EXPECT_EQ(num("SELECT poin FROM pelanggan WHERE id = ?", {plg}), c.want);
        auto rows = pool().query("SELECT masuk, poin, ref_id, pelanggan_id FROM mutasi_poin ORDER BY id");
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), c.rows.size());
        for (size_t i = 0; i < rows->size(); ++i) {
            EXPECT_EQ((*rows)[i].i64(0), c.rows[i].first);
            EXPECT_EQ((*rows)[i].f64(1), c.rows[i].second);
            // Every points row points back to this sale and to the customer, including the
            // redeemed one.
            EXPECT_EQ((*rows)[i].str(2), t.ID);
            EXPECT_EQ((*rows)[i].i64(3), plg);
        }
        if (c.pelanggan) {
            EXPECT_EQ(t.PelangganNama, nama) << "an empty name is taken from the customer";
            EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE id = ? AND pelanggan_id = ? AND pelanggan_nama = ?",
                            {t.ID, plg, nama}),
                      1);
        } else {
            EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE id = ? AND pelanggan_id IS NULL", {t.ID}), 1);
        }
    }
}

// Points redeemed are a payment of Rp 100 each: cash and down payments are checked against what is
// left after them, a credit sale books them as an instalment, and a balance that is too small (or
// no registered customer), or more points than cover the sale, refuse it.
TEST_F(Checkout, PointsRedeemedPayPartOfTheSale) {
    ClockGuard clock(2024, 6, 1, 10, 0, 0);
    const int64_t plg = pelangganId("PL-0003");
    exec("UPDATE pelanggan SET level_id = NULL WHERE id = ?", {plg});  // no level: no discount, points × 1
    // Receivable-payment row as compared by the test. The defaulted operator== allows whole
    // vectors to be compared in one EXPECT_EQ.
    struct Piutang {
        double jumlah;
        std::string metode, catatan;
        bool operator==(const Piutang&) const = default;
    };
    struct Case {
        const char* name;
        std::string cara;
        double bayar, keluar;
        std::optional<int64_t> pelanggan;
        std::string wantErr;  // empty: the sale goes through
        double wantKembali, wantDibayar, wantSaldo;
        std::vector<Piutang> wantPiutang;  // "#" in a note stands for the sale number
        // Most cases start at 80 points. The two cases about the sale's upper limit start at 500,
        // so the balance check cannot be what refuses them.
        double start = 80;                 // the customer's balance before
    };
    // Every cart totals 15000 and earns 1 point; the customer starts with 80 points.
    const std::vector<Case> cases = {
        {"cash for what the points leave", "TUNAI", 10000, 50, plg, "", 0, 15000, 31, {}},
        {"cash with change", "TUNAI", 12000, 50, plg, "", 2000, 15000, 31, {}},
        {"cash one rupiah short of what the points leave", "TUNAI", 9999, 50, plg,
         "uang kurang: bayar Rp 9.999, total Rp 10.000", 0, 0, 80, {}},
        {"points above the balance", "TUNAI", 15000, 81, plg, "poin pelanggan tidak cukup: tersedia 80, ditukar 81", 0,
         0, 80, {}},
        {"points without a registered customer", "TUNAI", 15000, 5, std::nullopt,
         "poin pelanggan tidak cukup: tersedia 0, ditukar 5", 0, 0, 80, {}},
        {"points beyond what covers the sale", "TUNAI", 0, 151, plg, "poin ditukar melebihi tagihan: paling banyak 150 poin",
         0, 0, 500, {}, 500},
        {"every point the sale takes", "TUNAI", 0, 150, plg, "", 0, 15000, 351, {}, 500},
        {"credit: down payment up to what the points leave", "KREDIT", 10000, 50, plg, "", 0, 15000, 31,
         {{10000, "TUNAI", "DP penjualan #"}, {5000, "POIN", "Tukar 50 poin"}}},
        {"credit without down payment: the points are the only instalment", "KREDIT", 0, 20, plg, "", 0, 2000, 61,
         {{2000, "POIN", "Tukar 20 poin"}}},
        {"credit: a down payment above what the points leave", "KREDIT", 10001, 50, plg,
         "DP harus antara 0 dan total belanja", 0, 0, 80, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE pelanggan SET poin = ? WHERE id = ?", {c.start, plg});
        const Traces tracesBefore = traces();
        Transaction t = cart({line("001237", 1, 15000)});
        shopPrices(t);
        t.CaraBayar = c.cara;
        t.Bayar = c.bayar;
        t.PoinKeluar = c.keluar;
        t.PelangganID = c.pelanggan;
        // Credit gets a due date well after the pinned day, so the due date never decides a case
        // here. Cash gets none.
        t.JatuhTempo = c.cara == "KREDIT" ? "2024-12-31" : "";
        auto r = PayAndPrint(*store, t);
        // The balance is checked before branching, so refused cases also prove the balance was
        // left at c.start.
        EXPECT_EQ(num("SELECT poin FROM pelanggan WHERE id = ?", {plg}), c.wantSaldo);
        if (!c.wantErr.empty()) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.wantErr);
            EXPECT_EQ(traces(), tracesBefore) << "nothing of the sale is stored";
            continue;
        }
        ASSERT_TRUE(r) << r.error().msg;
        EXPECT_EQ(t.Kembali, c.wantKembali);
        EXPECT_EQ(num("SELECT dibayar FROM penjualan WHERE id = ?", {t.ID}), c.wantDibayar);
        EXPECT_EQ(num("SELECT kembali FROM penjualan WHERE id = ?", {t.ID}), c.wantKembali);
        std::vector<Piutang> got;
        auto rows = pool().query("SELECT jumlah, metode, catatan FROM pembayaran_piutang WHERE penjualan_id = ? ORDER BY id",
                                 {t.ID});
        ASSERT_TRUE(rows);
        for (const auto& row : *rows) {
            std::string catatan = row.str(2);
            // The sale's number in a note is replaced with "#", so the expected notes can be
            // written before the number is known.
            if (auto at = catatan.find(t.No); at != std::string::npos) catatan.replace(at, t.No.size(), "#");
            got.push_back({row.f64(0), row.str(1), catatan});
        }
        EXPECT_EQ(got, c.wantPiutang);
        if (c.cara == "KREDIT") {
            // For credit sales, the sale detail's instalment history must add up to Dibayar. Sisa
            // must equal 15000 minus what is paid. Example: DP 10000 plus 5000 in points gives
            // Sisa 0.
            auto d = GetSaleDetail(*store, t.ID);
            ASSERT_TRUE(d && *d);
            double sum = 0;
            for (const auto& p : (*d)->Riwayat) sum += p.Jumlah;
            EXPECT_EQ(sum, (*d)->Dibayar) << "the instalment history adds up to what is paid";
            EXPECT_EQ((*d)->Sisa, 15000 - c.wantDibayar);
        }
        // Every accepted sale writes exactly one redeemed row for c.keluar points and one earned
        // row of 1 point, both under the sale's id.
        EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_poin WHERE ref_id = ? AND masuk = 0 AND poin = ?", {t.ID, c.keluar}),
                  1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_poin WHERE ref_id = ? AND masuk = 1 AND poin = 1", {t.ID}), 1);
    }
}

TEST_F(Checkout, StockMayGoBelowZero) {
    // Starting stock is set to 2 and 3 are sold: 2 − 3 = −1 must be accepted and stored.
    exec("UPDATE produk SET stok = 2 WHERE kode = '001239'");
    Transaction t = cart({line("001239", 3)});
    shopPrices(t);
    auto r = PayAndPrint(*store, t);
    ASSERT_TRUE(r) << r.error().msg;

    EXPECT_EQ(stok("001239"), -1) << "no lower bound on stock";
    // The by-code listing with limit 10 returns the sale's single ledger row, whose balance is the
    // negative stock.
    auto m = ListMutasiByKode(*store, "001239", 10);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 1u);
    EXPECT_EQ((*m)[0].Delta, -3);
    EXPECT_EQ((*m)[0].Saldo, -1);
}

// The lines' stock changes, whatever the cart repeats or writes in other letters: each line in cart
// order leaves one ledger row under the code as written, its balance following on from the
// product's previous line; the product ends at the last balance, and each line keeps its product's
// purchase price.
TEST_F(Checkout, LedgerRowsFollowTheCartLineByLine) {
    struct Produk {
        std::string kode;
        double stok, beli;
    };
    ClockGuard clock(2024, 6, 10, 9, 0, 0);
    // Two products of the test's own, so the case codes cannot collide with fixture data. They are
    // inserted with stock 0 and a selling price of twice the purchase price; each case then sets
    // the starting stock.
    const std::vector<Produk> produk = {{"KOPI-01", 10, 700}, {"TEH-02", 5, 300}};
    for (const auto& p : produk)
        exec("INSERT INTO produk (kode, barcode, nama, satuan, harga_beli, harga_jual, stok, stok_min, aktif, created_at, "
             "updated_at) VALUES (?,'',?,'Pcs',?,?,0,0,1,'2024-01-01 08:00:00','2024-01-01 08:00:00')",
             {p.kode, "Barang " + p.kode, p.beli, p.beli * 2});
    // A ledger row dated after the sales (a document finished before the clock was set back), so
    // the sales also move the opening of its pieces in the ledger's summary.
    exec("INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type, ref_id, catatan) "
         "VALUES ('2024-06-12 08:00:00', '2024-06-12', 'KOPI-01', 4, 14, 'PEMBELIAN', 'PB-1', '')");
    // Each rekap_mutasi row is flattened into "value|value|…|" in a fixed order, so two snapshots
    // of the whole table compare with one EXPECT_EQ. A failed query records a failure and yields
    // an empty list.
    auto summary = [&] {
        auto rows = pool().query("SELECT tingkat, awal, kode, masuk, keluar, akhir_waktu, akhir_id, saldo_akhir, awal_waktu, "
                                 "awal_id, saldo_awal FROM rekap_mutasi ORDER BY tingkat, awal, kode");
        EXPECT_TRUE(rows);
        std::vector<std::string> out;
        for (const auto& r : rows ? *rows : db::Rows{}) {
            std::string line;
            for (size_t i = 0; i < r.size(); ++i) line += r.str(i) + "|";
            out.push_back(line);
        }
        return out;
    };
    // Rebuilds the summary from the ledger inside one transaction. ASSERT is allowed here because
    // the lambda returns void.
    auto rebuild = [&] {
        auto r = db::inTransaction<void>(pool(), [](db::Tx& tx) { return bangunRekapMutasi(tx); });
        ASSERT_TRUE(r) << r.error().msg;
    };
    // The summary is rebuilt once before any sale, so the later-dated ledger row inserted above is
    // already in it when the first case runs.
    rebuild();
    // The stored product a cart code names: letter case does not count.
    auto stored = [&](const std::string& kode) -> const Produk* {
        for (const auto& p : produk)
            if (upperASCII(kode) == p.kode) return &p;
        return nullptr;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int64_t>> lines;
    };
    // Worked balances for the first case: KOPI 10→8, TEH 5→4, then KOPI 8→5. In the lower-case
    // case, the "kopi-01" row keeps its written code but starts the same product's chain: 10→8,
    // TEH 5→4, KOPI 8→7.
    const Case cases[] = {
        {"one product on two lines", {{"KOPI-01", 2}, {"TEH-02", 1}, {"KOPI-01", 3}}},
        {"a code typed in small letters", {{"kopi-01", 2}, {"TEH-02", 1}, {"KOPI-01", 1}}},
        {"lines against the code order", {{"TEH-02", 2}, {"KOPI-01", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Running balance per stored code, reset to the starting stock for each case.
        std::map<std::string, double> saldo;
        for (const auto& p : produk) {
            exec("UPDATE produk SET stok = ? WHERE kode = ?", {p.stok, p.kode});
            saldo[p.kode] = p.stok;
        }
        std::vector<CartItem> items;
        for (const auto& [kode, qty] : c.lines) items.push_back(line(kode, qty));
        Transaction t = cart(items);
        shopPrices(t);
        auto r = PayAndPrint(*store, t);
        ASSERT_TRUE(r) << r.error().msg;

        std::vector<std::tuple<std::string, double, double>> expected;
        // For each line in cart order the expected row is (code as written, −qty, balance after
        // it). The map entry is decreased in place, so repeated products chain their balances.
        for (const auto& [kode, qty] : c.lines)
            if (const Produk* p = stored(kode))
                expected.emplace_back(kode, -double(qty), saldo[p->kode] -= double(qty));
        auto rows = pool().query("SELECT kode, delta, saldo FROM mutasi_stok WHERE ref_id = ? ORDER BY id", {t.ID});
        ASSERT_TRUE(rows) << rows.error().msg;
        std::vector<std::tuple<std::string, double, double>> got;
        for (const auto& row : *rows) got.emplace_back(row.str(0), row.f64(1), row.f64(2));
        EXPECT_EQ(got, expected);
        // After the sale each product's stock equals the last balance of its chain.
        for (const auto& p : produk) EXPECT_EQ(stok(p.kode), saldo[p.kode]) << p.kode;

        auto beli = pool().query("SELECT kode, harga_beli FROM penjualan_item WHERE penjualan_id = ? ORDER BY id", {t.ID});
        ASSERT_TRUE(beli) << beli.error().msg;
        ASSERT_EQ(beli->size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const Produk* p = stored(c.lines[i].first);
            ASSERT_NE(p, nullptr) << c.lines[i].first;
            // Each line keeps its code as written in the cart and its product's purchase price,
            // even when the code was typed in other letters.
            EXPECT_EQ((*beli)[i].str(0), c.lines[i].first);
            EXPECT_EQ((*beli)[i].f64(1), p->beli) << "line " << i;
        }
        // The ledger's summary, written by the sale, is what a rebuild from the ledger gives.
        const auto written = summary();
        rebuild();
        EXPECT_EQ(written, summary());
    }
}

TEST_F(Checkout, FailingLineRollsBackTheWholeSaleAndTheNumberIsReused) {
    ClockGuard clock(2024, 5, 3, 8, 0, 0);
    const int64_t plg = pelangganId("PL-0003");
    // The customer starts with 100 points, and the cart redeems 10. A rollback must leave 100.
    exec("UPDATE pelanggan SET poin = 100 WHERE id = ?", {plg});
    const double before = stok("001240");
    const Traces tracesBefore = traces();

    Transaction t = cart({line("001240", 2), line("001241", 1)});
    shopPrices(t);
    t.Items[1].Nama = std::string(300, 'x');  // longer than the column: the second line's insert fails
    t.PelangganID = plg;
    t.PoinKeluar = 10;
    // Re-priced with the customer's level after setting PelangganID, so pricing is not what
    // refuses the sale and only the over-long name fails.
    price(t, {.pelanggan = pelangganHarga(plg)});
    auto r = PayAndPrint(*store, t);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "Nama terlalu panjang (maksimal 200 karakter)");
    // The number is assigned before the failing insert, so the refused sale still shows the first
    // sequence of the day.
    EXPECT_EQ(t.No, "TRX-20240503-0001");

    // Traces, the first line's stock and the points balance all equal their values before
    // checkout. Nothing of the first line or of the redeemed points survives the second line's
    // failure.
    EXPECT_EQ(traces(), tracesBefore);
    EXPECT_EQ(stok("001240"), before) << "the first line's stock change is undone";
    EXPECT_EQ(num("SELECT poin FROM pelanggan WHERE id = ?", {plg}), 100);

    // The rolled-back sale left no row, so the next sale's largest existing sequence is unchanged
    // and it receives the same number again.
    Transaction next = cart({line("001240", 2)});
    ASSERT_TRUE(PayAndPrint(*store, next)) << "the shop prices it as before";
    EXPECT_EQ(next.No, "TRX-20240503-0001");
}

TEST_F(Checkout, LedgerListingFiltersAndLimits) {
    // Three days of sales of one product and one sale of another.
    const int days[] = {1, 2, 2, 3};
    // Sale i sells i+1 pieces at minute i, giving deltas −1 to −4 in distinct, rising times. The
    // fourth sale is of another product, on the third day.
    for (int i = 0; i < 4; ++i) {
        ClockGuard clock(2024, 6, days[i], 9, i, 0);
        Transaction t = cart({line(i == 3 ? "001243" : "001242", i + 1)});
        shopPrices(t);
        ASSERT_TRUE(PayAndPrint(*store, t));
    }
    struct Case {
        const char* name;
        std::string kode, dari, sampai;
        int limit;
        std::vector<double> wantDeltas;  // newest first
    };
    // Newest first: −4 on the third day, −3 and −2 on the second, −1 on the first. A from- or
    // to-day includes its own whole day, and the limit keeps the newest rows.
    const Case cases[] = {
        {"everything", "", "", "", 0, {-4, -3, -2, -1}},
        {"one product", "001242", "", "", 0, {-3, -2, -1}},
        {"one day, both bounds inclusive", "", "2024-06-02", "2024-06-02", 0, {-3, -2}},
        {"from a day on", "", "2024-06-02", "", 0, {-4, -3, -2}},
        {"up to a day", "001242", "", "2024-06-01", 0, {-1}},
        {"limit", "", "", "", 2, {-4, -3}},
        {"nothing matches", "001299", "", "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ListMutasi(*store, c.kode, c.dari, c.sampai, c.limit);
        ASSERT_TRUE(r) << r.error().msg;
        std::vector<double> got;
        for (const auto& m : *r) got.push_back(m.Delta);
        EXPECT_EQ(got, c.wantDeltas);
    }

    // Limit below 1 means the 200 newest.
    ClockGuard later(2024, 6, 4, 9, 0, 0);
    // 205 ledger rows are written straight through applyStockChange in one transaction, bypassing
    // checkout. The result and its inner value must both be true for each row.
    auto tx = pool().begin();
    ASSERT_TRUE(tx);
    for (int i = 0; i < 205; ++i) {
        auto r = applyStockChange(*tx, StockChange{.kode = "001244", .delta = 1, .waktu = "2024-06-04 09:00:00",
                                                   .tanggal = "2024-06-04", .refType = "PEMBELIAN",
                                                   .refId = "PB-" + std::to_string(i), .catatan = "uji"});
        ASSERT_TRUE(r && *r);
    }
    ASSERT_TRUE(tx->commit());
    // A negative limit counts as below 1: only the 200 newest of the 209 rows come back. All 205
    // share one time, and PB-204, written last, comes first.
    auto all = ListMutasi(*store, "", "", "", -5);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 200u);
    EXPECT_EQ(all->front().RefID, "PB-204");
}

// Every sale is worked out from the shop's own data. A cart the shop would not price so (a tampered
// page, an outdated one, a mistyped amount) is refused with a message that names the difference,
// and nothing of it is written; a cart that agrees is stored with the shop's figures.
TEST_F(Checkout, EverySaleIsTheShopsOwnOrRefusedWithNothingWritten) {
    ClockGuard clock(2024, 5, 2, 10, 0, 0);
    // Product 001234 gets a GOLD level price of 3000 against its normal 3500. Tax is set to 11 %
    // so the cart's PPN is non-zero.
    ASSERT_TRUE(SetHargaLevel(*store, "001234", "GOLD", 3000));
    exec("UPDATE settings SET v = '0.11' WHERE k = 'ppn_rate'");
    const double inf = std::numeric_limits<double>::infinity();
    const int64_t budi = pelangganId("PL-0001");  // level REGULER: no discount, points × 1
    // Pricing options used for every case: tax at 0.11, no promotions, no customer.
    const Pricing ppn11{.ppnRate = 0.11};
    struct Stored {
        double subtotal, diskon, ppn, total, kembali;
    };
    struct Case {
        const char* name;
        // Applied to a cash cart of 2 × Mi Goreng (Rp 3.500) and 1 × Teh Botol (Rp 4.000) with
        // PPN 11 %: Rp 12.210, Rp 20.000 received.
        std::function<void(Transaction&)> change;
        std::string wantErr;  // empty: stored
        Stored want{};
    };
    // Base worked figures: 2 × 3500 + 4000 = 11000; 11 % tax is 1210; the total is 12210; 20000 −
    // 12210 = 7790 change. At GOLD: 10000 + 1100 = 11100 and 8900 change. A 7000 line discount
    // leaves 4000, taxed 440, total 4440, change 15560. Quantity 100000 gives 350000000 + 4000.
    const std::vector<Case> cases = {
        {"the page's figures", [](Transaction&) {}, "", {11000, 0, 1210, 12210, 7790}},
        {"page amounts a hair beside the whole rupiah are stored as the shop's",
         [](Transaction& t) { t.PPN = 1210.3; t.TotalAkhir = 12210.3; }, "", {11000, 0, 1210, 12210, 7790}},
        {"at the GOLD level, the level's price", [&](Transaction& t) {
             t.LevelHarga = "GOLD";
             t.Items[0].Harga = 3000;
             price(t, ppn11, 20000);
         }, "", {10000, 0, 1100, 11100, 8900}},
        {"a line discount of the line's whole value", [&](Transaction& t) {
             t.Items[0].Disc = 7000;
             price(t, ppn11, 20000);
         }, "", {11000, 7000, 440, 4440, 15560}},
        {"a quantity of 100 000", [&](Transaction& t) {
             t.Items[0].Qty = 100000;
             price(t, ppn11);
         }, "", {350004000, 0, 38500440, 388504440, 0}},
        {"change above a million, but not above the bill, is cash", [&](Transaction& t) {
             t.Items[0].Qty = 1000;
             price(t, ppn11, 5000000);
         }, "", {3504000, 0, 385440, 3889440, 1110560}},
        {"change of exactly a million is cash", [](Transaction& t) { t.Bayar = 1012210; }, "",
         {11000, 0, 1210, 12210, 1000000}},

        {"no lines", [](Transaction& t) { t.Items.clear(); }, "keranjang kosong: belum ada barang untuk dibayar"},
        {"more than 1 000 lines", [](Transaction& t) { t.Items.resize(1001, t.Items[0]); },
         "keranjang paling banyak 1.000 baris (ada 1.001)"},
        {"negative quantity", [](Transaction& t) { t.Items[0].Qty = -5; },
         "qty baris 1 harus bilangan bulat 1 sampai 100.000"},
        {"zero quantity", [](Transaction& t) { t.Items[1].Qty = 0; }, "qty baris 2 harus bilangan bulat 1 sampai 100.000"},
        {"a quantity above 100 000", [&](Transaction& t) {
             t.Items[0].Qty = 100001;
             price(t, ppn11);
         }, "qty baris 1 harus bilangan bulat 1 sampai 100.000"},
        {"quantity of 2^31", [](Transaction& t) { t.Items[0].Qty = int64_t(1) << 31; },
         "qty baris 1 harus bilangan bulat 1 sampai 100.000"},
        {"negative price", [](Transaction& t) { t.Items[1].Harga = -3000; }, "harga baris 2 harus angka 0 atau lebih"},
        {"infinite price", [inf](Transaction& t) { t.Items[0].Harga = inf; }, "harga baris 1 harus angka 0 atau lebih"},
        {"a price of 1e300", [&](Transaction& t) {
             t.Items[0].Harga = 1e300;
             price(t, ppn11);
         }, "harga baris 1 terlalu besar: paling banyak 1.000.000.000.000.000"},
        {"negative line discount", [](Transaction& t) { t.Items[0].Disc = -1; }, "diskon baris 1 harus angka 0 atau lebih"},
        {"negative line total", [](Transaction& t) { t.Items[1].Total = -1; }, "total baris 2 harus angka 0 atau lebih"},
        {"negative discount", [](Transaction& t) { t.Diskon = -500; }, "diskon harus angka 0 atau lebih"},
        {"negative tax", [](Transaction& t) { t.PPN = -1; }, "PPN harus angka 0 atau lebih"},
        {"negative points", [](Transaction& t) { t.PoinKeluar = -10; }, "poin keluar harus angka 0 atau lebih"},
        {"infinite amount paid", [inf](Transaction& t) { t.Bayar = inf; }, "bayar harus angka"},
        {"cash sale with a due date that is not a date", [](Transaction& t) { t.JatuhTempo = "besok"; },
         "jatuh tempo harus tanggal YYYY-MM-DD yang sah"},
        {"a line priced Rp 1 for a product that costs Rp 3 500", [&](Transaction& t) {
             t.Items[0].Harga = 1;
             price(t, ppn11, 20000);
         }, "harga Mi Goreng Instan Rasa Original berubah: Rp 1 di kasir, Rp 3.500 di data produk — muat ulang kasir"},
        {"the normal price at the GOLD level", [](Transaction& t) { t.LevelHarga = "GOLD"; },
         "harga Mi Goreng Instan Rasa Original berubah: Rp 3.500 di kasir, Rp 3.000 di data produk — muat ulang kasir"},
        {"a price level that does not exist", [](Transaction& t) { t.LevelHarga = "GROSIR2"; },
         "level harga \"GROSIR2\" tidak ada — muat ulang kasir"},
        {"a line total of 1 where price × quantity is 7 000", [](Transaction& t) { t.Items[0].Total = 1; },
         "total baris Mi Goreng Instan Rasa Original tidak cocok: Rp 1 di kasir, Rp 7.000 menurut harga dan diskon — "
         "muat ulang kasir"},
        {"a line discount ten times the price", [](Transaction& t) { t.Items[0].Disc = 35000; },
         "diskon Mi Goreng Instan Rasa Original Rp 35.000 melebihi nilai barisnya Rp 7.000"},
        {"a subtotal that is not the lines'", [](Transaction& t) { t.Subtotal = 10000; },
         "subtotal tidak cocok: Rp 10.000 di kasir, Rp 11.000 menurut data toko — muat ulang kasir"},
        {"a discount the shop does not give, with amounts that add up", [](Transaction& t) {
             t.Diskon = 1000;
             t.PPN = 1100;
             t.TotalAkhir = 11100;
         }, "diskon tidak cocok: Rp 1.000 di kasir, Rp 0 menurut data toko — muat ulang kasir"},
        {"PPN 123 456 on a sale at 0.11", [](Transaction& t) {
             t.PPN = 123456;
             t.TotalAkhir = 11000 + 123456;
             t.Bayar = 200000;
         }, "PPN tidak cocok: Rp 123.456 di kasir, Rp 1.210 menurut data toko — muat ulang kasir"},
        {"a grand total of 1", [](Transaction& t) { t.TotalAkhir = t.Bayar = 1; },
         "total akhir tidak cocok: Rp 1 di kasir, Rp 12.210 menurut data toko — muat ulang kasir"},
        {"a billion points earned", [&](Transaction& t) {
             t.PelangganID = budi;
             t.PoinMasuk = 1e9;
         }, "poin diperoleh tidak cocok: 1.000.000.000 di kasir, 1 menurut aturan poin — muat ulang kasir"},
        {"cash tendered 1e15", [](Transaction& t) { t.Bayar = 1e15; },
         "uang diterima tidak wajar: Rp 1.000.000.000.000.000 untuk tagihan Rp 12.210"},
        {"a barcode scanned into the amount received", [](Transaction& t) { t.Bayar = 8998866200011; },
         "uang diterima tidak wajar: Rp 8.998.866.200.011 untuk tagihan Rp 12.210"},
        {"a code no product has", [](Transaction& t) { t.Items[1].Kode = "TIDAK-ADA"; },
         "produk \"TIDAK-ADA\" tidak ada di data produk — hapus dari keranjang"},
        {"a code with a trailing blank", [](Transaction& t) { t.Items[0].Kode = "001234 "; },
         "produk \"001234 \" tidak ada di data produk — hapus dari keranjang"},
        {"a customer that does not exist", [](Transaction& t) {
             t.PelangganID = 999999;
             t.PelangganNama = "Hantu";
         }, "pelanggan tidak ditemukan — muat ulang kasir"},
        {"a credit sale due in the past", [&](Transaction& t) {
             t.CaraBayar = "KREDIT";
             t.PelangganID = budi;
             t.Bayar = 0;
             t.JatuhTempo = "2024-05-01";
         }, "jatuh tempo 2024-05-01 sebelum tanggal penjualan 2024-05-02"},
    };
    // Sum of every customer's points, so a refused sale that touched any balance would show up.
    auto poinSemua = [&] { return num("SELECT SUM(poin) FROM pelanggan"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Traces before = traces();
        const double stock = stok("001234"), poin = poinSemua();
        // Each case starts from the same priced cart, with 20000 tendered and 12210 asserted,
        // before its change is applied.
        Transaction t = cart({line("001234", 2, 3500), line("001235", 1, 4000)});
        price(t, ppn11, 20000);
        ASSERT_EQ(t.TotalAkhir, 12210);
        c.change(t);
        auto r = PayAndPrint(*store, t);
        if (c.wantErr.empty()) {
            ASSERT_TRUE(r) << r.error().msg;
            const Stored& w = c.want;
            EXPECT_EQ(std::vector<double>({t.Subtotal, t.Diskon, t.PPN, t.TotalAkhir, t.Kembali}),
                      std::vector<double>({w.subtotal, w.diskon, w.ppn, w.total, w.kembali}));
            auto row = pool().queryRow("SELECT subtotal, diskon, ppn, total, kembali FROM penjualan WHERE id = ?", {t.ID});
            ASSERT_TRUE(row && *row);
            EXPECT_EQ(std::vector<double>({(*row)->f64(0), (*row)->f64(1), (*row)->f64(2), (*row)->f64(3), (*row)->f64(4)}),
                      std::vector<double>({w.subtotal, w.diskon, w.ppn, w.total, w.kembali}));
            // The stored lines add up to subtotal minus discount. For the line-discount case that
            // is 11000 − 7000 = 4000.
            EXPECT_EQ(num("SELECT SUM(total) FROM penjualan_item WHERE penjualan_id = ?", {t.ID}), w.subtotal - w.diskon)
                << "the stored lines are the shop's";
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, c.wantErr);
        // A refused cart leaves traces, the product's stock and all points exactly as they were.
        EXPECT_EQ(traces(), before);
        EXPECT_EQ(stok("001234"), stock);
        EXPECT_EQ(poinSemua(), poin);
    }
}

// A sale at a level price, with a product promotion, a sale-wide promotion and a GOLD customer is
// stored with the figures the page previews (the shared pricing case of the same name); a page that
// loaded the promotions before they were saved is refused.
TEST_F(Checkout, LevelPricePromotionsAndGoldCustomerAreStoredAsPriced) {
    ClockGuard clock(2026, 3, 15, 12, 0, 0);
    // Tax at 11 % and the customer's balance at 0, so the points balance after the sale is exactly
    // what it earns.
    ASSERT_TRUE(SetHargaLevel(*store, "001234", "GOLD", 3000));
    exec("UPDATE settings SET v = '0.11' WHERE k = 'ppn_rate'");
    const int64_t agus = pelangganId("PL-0003");
    exec("UPDATE pelanggan SET poin = 0 WHERE id = ?", {agus});
    // Builds an active promotion of one scope and kind. Only PRODUK-scope promotions are tied to
    // product 001234.
    auto promo = [](const char* kode, const char* scope, const char* tipe, double nilai, double minTotal) {
        Promosi p;
        p.Kode = kode;
        p.Nama = kode;
        p.Scope = scope;
        p.Tipe = tipe;
        p.Nilai = nilai;
        p.MinTotal = minTotal;
        p.ProdukKode = std::string(scope) == "PRODUK" ? "001234" : "";
        p.Aktif = 1;
        return p;
    };
    std::vector<Promosi> promosi = {promo("MIE10", "PRODUK", "PERSEN", 10, 0), promo("HEMAT2RB", "TOTAL", "NOMINAL", 2000, 10000)};
    // One promotion expired the day before the pinned clock and one inactive one. Both are saved,
    // but the accepted figures below leave no room for either.
    Promosi lewat = promo("LEWAT", "TOTAL", "PERSEN", 50, 0);
    lewat.Sampai = "2026-03-14 23:59:59";
    Promosi mati = promo("MATI", "TOTAL", "PERSEN", 50, 0);
    mati.Aktif = 0;
    for (const auto& p : {promosi[0], promosi[1], lewat, mati}) ASSERT_TRUE(SavePromosi(*store, p)) << p.Kode;

    // This cart is priced without the promotions, as a page loaded before they were saved would
    // price it. Its 2300 discount is refused against the shop's 5450.
    Transaction stale = cart({line("001234", 5, 3000), line("001235", 2, 4000)});
    stale.LevelHarga = "GOLD";
    stale.PelangganID = agus;
    price(stale, {.pelanggan = pelangganHarga(agus), .ppnRate = 0.11});
    const Traces before = traces();
    auto refused = PayAndPrint(*store, stale);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().msg, "diskon tidak cocok: Rp 2.300 di kasir, Rp 5.450 menurut data toko — muat ulang kasir");
    EXPECT_EQ(traces(), before);

    Transaction t = cart({line("001234", 5, 3000), line("001235", 2, 4000)});
    t.LevelHarga = "GOLD";
    t.PelangganID = agus;
    price(t, {.promosi = promosi, .pelanggan = pelangganHarga(agus), .ppnRate = 0.11}, 20000);
    ASSERT_EQ(t.TotalAkhir, 19481);
    auto r = PayAndPrint(*store, t);
    ASSERT_TRUE(r) << r.error().msg;
    auto row = pool().queryRow("SELECT subtotal, diskon, ppn, total, bayar, kembali FROM penjualan WHERE id = ?", {t.ID});
    ASSERT_TRUE(row && *row);
    // Worked: 5 × 3000 + 2 × 4000 = 23000; less 5450 discount leaves 17550; 11 % of that is
    // 1930.5, stored as 1931; the total is 19481; 20000 − 19481 = 519 change.
    EXPECT_EQ(std::vector<double>({(*row)->f64(0), (*row)->f64(1), (*row)->f64(2), (*row)->f64(3), (*row)->f64(4),
                                   (*row)->f64(5)}),
              std::vector<double>({23000, 5450, 1931, 19481, 20000, 519}));
    auto items = pool().query("SELECT kode, harga, qty, disc, total FROM penjualan_item WHERE penjualan_id = ? ORDER BY id",
                              {t.ID});
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].f64(1), 3000) << "the GOLD price";
    EXPECT_EQ((*items)[0].f64(4), 15000);
    EXPECT_EQ((*items)[1].f64(1), 4000) << "no GOLD price: the product's own";
    // floor(19 481 / 10 000 × 1.5) = 2 points for Agus.
    EXPECT_EQ(num("SELECT poin FROM pelanggan WHERE id = ?", {agus}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_poin WHERE ref_id = ? AND masuk = 1 AND poin = 2", {t.ID}), 1);
}

// A held cart carries the same lines: impossible quantities and amounts are refused there too.
TEST_F(Checkout, HeldCartsRefuseImpossibleLines) {
    Transaction t = cart({line("001237", 2)});
    t.Items[0].Qty = -5;
    // Holding uses the same line checks as checkout. The −5 quantity gets the same message, and no
    // hold row is written.
    auto r = HoldTransaction(*store, t);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "qty baris 1 harus bilangan bulat 1 sampai 100.000");
    EXPECT_EQ(count("SELECT COUNT(*) FROM hold"), 0);
}

// The connection dies just after the server committed the sale: the checkout looks the request key
// up on a fresh connection and answers the stored sale; the till's retry of the same confirmation
// is answered that sale again, and the sale is booked once.
TEST_F(Checkout, RequestKeyBooksTheSaleOnceWhenTheCommitAnswerIsLost) {
    // The relay forwards to the test database. Only the till's connections pass through it; the
    // fixture's store still reads the database directly.
    test::LossyRelay relay(test::dbPort());
    StorePtr till = tillThrough(relay);
    ASSERT_TRUE(till);
    const double stock = stok("001237");

    Transaction t = cart({line("001237", 2)});
    shopPrices(t);
    t.KunciPermintaan = "a1b2c3d4e5f60718";
    // The relay drops the server's answer to the next commit, so the till cannot tell whether its
    // sale was stored.
    relay.loseNextCommitAnswer();
    auto r = PayAndPrint(*till, t);
    EXPECT_EQ(relay.lost(), 1) << "the relay did not lose the commit's answer";
    ASSERT_TRUE(r) << r.error().msg;
    // The lost answer still ends in success: exactly one sale carries the key, and it is the id
    // the till reports.
    EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE kunci_permintaan = ? AND id = ?", {*t.KunciPermintaan, t.ID}), 1);

    const Traces once = traces();
    // The page keeps the key for the cart's payment, whatever the cashier types when trying again.
    Transaction retry = cart({line("001237", 2)}, 5000);
    retry.KunciPermintaan = t.KunciPermintaan;
    ASSERT_TRUE(PayAndPrint(*till, retry));
    EXPECT_EQ(retry.No, t.No);
    EXPECT_EQ(retry.Waktu, t.Waktu);
    EXPECT_EQ(retry.Bayar, 2000) << "the sale as stored";
    EXPECT_EQ(retry.Items.size(), 1u);
    EXPECT_EQ(traces(), once);
    EXPECT_EQ(stok("001237"), stock - 2);
    (void)till->Close();

    // Another confirmation (another key) is another sale; without a key every checkout books one.
    Transaction other = cart({line("001237", 2)});
    other.KunciPermintaan = "b1b2c3d4e5f60718";
    ASSERT_TRUE(PayAndPrint(*store, other));
    EXPECT_NE(other.No, t.No);
    for (int i = 0; i < 2; ++i) {
        Transaction plain = cart({line("001237", 1)});
        ASSERT_TRUE(PayAndPrint(*store, plain));
    }
    EXPECT_EQ(stok("001237"), stock - 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE kunci_permintaan IS NULL"), 2);
}

// The connection dies with the commit's answer and the database cannot be reached to look the key
// up either: the till is told that the outcome is unknown. Asking by the key afterwards finds the
// sale as stored; a key no sale carries is answered with nothing.
TEST_F(Checkout, UnknownOutcomeIsSaidSoAndSettledByTheKey) {
    test::LossyRelay relay(test::dbPort());
    // After the lost answer the relay stops passing traffic, so the key lookup on a fresh
    // connection fails too.
    relay.goDarkAfterLoss();
    StorePtr till = tillThrough(relay);
    ASSERT_TRUE(till);

    Transaction t = cart({line("001238", 1, 65000)}, 70000);
    shopPrices(t);
    t.KunciPermintaan = "d1e2f3a4b5c60718";
    relay.loseNextCommitAnswer();
    auto r = PayAndPrint(*till, t);
    EXPECT_EQ(relay.lost(), 1) << "the relay did not lose the commit's answer";
    ASSERT_FALSE(r);
    // With neither the answer nor the lookup available, checkout returns the kHasilBelumPasti
    // message instead of success or an ordinary refusal.
    EXPECT_EQ(r.error().msg, kHasilBelumPasti);
    (void)till->Close();

    // Asked through the fixture's store, which does not use the relay, the key finds the committed
    // sale: id equal to number, 65000 billed, 70000 tendered, 5000 change, no points for a
    // walk-in.
    auto found = HasilPembayaran(*store, *t.KunciPermintaan);
    ASSERT_TRUE(found) << found.error().msg;
    ASSERT_TRUE(*found) << "the sale was committed";
    const Transaction& sale = **found;
    EXPECT_EQ(sale.ID, text("SELECT id FROM penjualan WHERE kunci_permintaan = ?", {*t.KunciPermintaan}));
    EXPECT_EQ(sale.No, sale.ID);
    EXPECT_EQ(std::vector<double>({sale.Subtotal, sale.TotalAkhir, sale.Bayar, sale.Kembali, sale.PoinMasuk}),
              std::vector<double>({65000, 65000, 70000, 5000, 0}));
    ASSERT_EQ(sale.Items.size(), 1u);
    EXPECT_EQ(sale.Items[0].Kode, "001238");
    EXPECT_EQ(sale.Items[0].Qty, 1);
    EXPECT_EQ(sale.Items[0].Total, 65000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan"), 1);

    // An unused key answers an empty result, not an error. An empty key is refused here, although
    // checkout treats an empty key as no key.
    auto none = HasilPembayaran(*store, "tidak-pernah-dipakai");
    ASSERT_TRUE(none) << none.error().msg;
    EXPECT_FALSE(*none);
    auto bad = HasilPembayaran(*store, "");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().msg, "kunci permintaan harus 1 sampai 64 huruf/angka tanpa spasi");
}

TEST_F(Checkout, RequestKeysThatCannotBeStoredAreRefused) {
    // Keys must be 1 to 64 characters with no blanks or line breaks. '-' and '_' are allowed, 64
    // characters passes and 65 fails, and an empty key counts as no key and goes through.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true} /* as if none */, {std::string(65, 'k'), false}, {"ada spasi", false}, {"baris\nbaru", false},
        {std::string(64, 'k'), true}, {"0f9e-8d7c_6b5a", true},
    };
    for (const auto& [key, ok] : cases) {
        SCOPED_TRACE(key);
        Transaction t = cart({line("001237", 1)});
        shopPrices(t);
        t.KunciPermintaan = key;
        auto r = PayAndPrint(*store, t);
        EXPECT_EQ(bool(r), ok) << (r ? "" : r.error().msg);
        if (!ok) {
            EXPECT_EQ(r.error().msg, "kunci permintaan harus 1 sampai 64 huruf/angka tanpa spasi");
        }
    }
}

}  // namespace
}  // namespace kel::test
