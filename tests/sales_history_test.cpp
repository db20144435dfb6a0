// Sales history and instalments on credit sales.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "sales_fixture.hpp"

namespace kel::test {
namespace {

class History : public SalesDB {
protected:
    // A credit sale of `total` for PL-0001 (no level discount) with down payment `dp`, due 2024-06-30.
    Transaction creditSale(double total, double dp) {
        // A single line of qty 1 priced at `total` makes the cart total `total`. shopPrices then
        // sets the product's selling price to match and the PPN rate to 0, so the shop prices the
        // cart exactly as written.
        Transaction t = cart({line("001245", 1, total)});
        shopPrices(t);
        t.CaraBayar = "KREDIT";
        t.PelangganID = pelangganId("PL-0001");
        t.JatuhTempo = "2024-06-30";
        // Set after pricing, this overrides price()'s paid-in-full default and becomes the down
        // payment. For example, 500000 with 100000 down leaves 400000 owed.
        t.Bayar = dp;
        auto r = PayAndPrint(*store, t);
        EXPECT_TRUE(r) << r.error().msg;
        return t;
    }
};

TEST_F(History, InstalmentsUpToPaidOff) {
    ClockGuard clock(2024, 5, 1, 10, 0, 0);
    const Transaction kredit = creditSale(500000, 100000);
    const Transaction tunai = [&] {
        Transaction t = cart({line("001246", 1, 20000)});
        shopPrices(t);
        EXPECT_TRUE(PayAndPrint(*store, t));
        return t;
    }();

    auto rows = ListPenjualan(*store, "2024-05-01");
    ASSERT_TRUE(rows) << rows.error().msg;
    ASSERT_EQ(rows->size(), 2u);
    // The order of the two rows is not what this checks, so the credit row is picked by its ID.
    const SaleRow& k = rows->at(1).ID == kredit.ID ? rows->at(1) : rows->at(0);
    EXPECT_EQ(k.CaraBayar, "KREDIT");
    EXPECT_EQ(k.JatuhTempo, "2024-06-30");
    EXPECT_EQ(k.Dibayar, 100000);
    EXPECT_EQ(k.Sisa, 400000);

    struct Step {
        const char* name;
        std::string id;
        double jumlah;
        std::string metode;
        std::string wantErr;
        double wantSisa;
        std::string wantMetode;  // stored method of the new payment row
    };
    // The steps run in order against one balance. The rejections run while 400000 is owed. Then
    // 150000 leaves 250000, 250000 leaves 0, and the last step meets a paid-off sale. The
    // over-by-one message shows the balance grouped by dots.
    const Step steps[] = {
        {"zero", kredit.ID, 0, "TUNAI", "nominal pembayaran harus lebih dari 0", 0, ""},
        {"negative", kredit.ID, -5, "TUNAI", "nominal pembayaran harus lebih dari 0", 0, ""},
        {"unknown sale", "TRX-19990101-0001", 1000, "TUNAI", "penjualan tidak ditemukan", 0, ""},
        {"cash sale", tunai.ID, 1000, "TUNAI", "hanya penjualan kredit yang bisa dicicil", 0, ""},
        {"one rupiah above what is owed", kredit.ID, 400001, "TUNAI", "nominal melebihi sisa piutang Rp 400.000", 0, ""},
        {"part payment, method normalised", kredit.ID, 150000, " qris ", "", 250000, "QRIS"},
        {"the rest exactly, empty method", kredit.ID, 250000, "", "", 0, "TUNAI"},
        {"paid off", kredit.ID, 1, "TUNAI", "piutang sudah lunas", 0, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Taken before each call so that a refused step can be shown to add no payment row and
        // leave dibayar unchanged.
        const int64_t paymentsBefore = count("SELECT COUNT(*) FROM pembayaran_piutang");
        const double dibayarBefore = num("SELECT dibayar FROM penjualan WHERE id = ?", {kredit.ID});
        auto r = BayarPiutang(*store, s.id, s.jumlah, s.metode, "cicilan");
        if (!s.wantErr.empty()) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, s.wantErr);
            EXPECT_EQ(count("SELECT COUNT(*) FROM pembayaran_piutang"), paymentsBefore);
            EXPECT_EQ(num("SELECT dibayar FROM penjualan WHERE id = ?", {kredit.ID}), dibayarBefore);
            continue;
        }
        ASSERT_TRUE(r) << r.error().msg;
        EXPECT_EQ(*r, s.wantSisa);
        EXPECT_EQ(num("SELECT dibayar FROM penjualan WHERE id = ?", {kredit.ID}), dibayarBefore + s.jumlah);
        // Exactly one new row must carry the normalised method: " qris " is trimmed and
        // upper-cased, and an empty method is stored as TUNAI. Its date is the guarded clock's
        // day.
        EXPECT_EQ(count("SELECT COUNT(*) FROM pembayaran_piutang WHERE penjualan_id = ? AND jumlah = ? AND metode = ? "
                        "AND catatan = 'cicilan' AND tanggal = '2024-05-01'",
                        {kredit.ID, s.jumlah, s.wantMetode}),
                  1);
    }

    // The sale is now fully paid: 100000 down, then 150000 and 250000, for 500000.
    auto d = GetSaleDetail(*store, kredit.ID);
    ASSERT_TRUE(d) << d.error().msg;
    ASSERT_TRUE(d->has_value());
    const SaleDetail& sd = **d;
    EXPECT_EQ(sd.Dibayar, 500000);
    EXPECT_EQ(sd.Sisa, 0);
    EXPECT_EQ(sd.Status, "SELESAI") << "paying off does not change the status";
    // There are three rows: the down payment written by the sale itself and the two accepted
    // instalments. The refused steps add nothing.
    ASSERT_EQ(sd.Riwayat.size(), 3u);
    EXPECT_EQ(sd.Riwayat[0].Jumlah, 100000) << "the down payment comes first";
    EXPECT_EQ(sd.Riwayat[0].Catatan, "DP penjualan " + kredit.No);
    EXPECT_EQ(sd.Riwayat[1].Jumlah, 150000);
    EXPECT_EQ(sd.Riwayat[2].Metode, "TUNAI");
    // The down payment reads as midnight of the sale day although the clock said 10:00.
    EXPECT_EQ(sd.Riwayat[0].Tanggal.substr(0, 19), "2024-05-01T00:00:00");
}

// Two threads each pay 300000 against 400000 owed, so only one of them can fit.
TEST_F(History, TwoInstalmentsAtOnceAreMeasuredAgainstEachOther) {
    ClockGuard clock(2024, 5, 1, 10, 0, 0);
    const Transaction kredit = creditSale(400000, 0);
    // Both slots start as failures. Each thread overwrites its own slot, and the index is captured
    // by value.
    std::vector<Result<double>> got(2, fail("belum"));
    std::vector<std::thread> tills;
    for (int i = 0; i < 2; ++i)
        tills.emplace_back([&, i] { got[i] = BayarPiutang(*store, kredit.ID, 300000, "TUNAI", ""); });
    for (auto& t : tills) t.join();
    // Exactly one payment must win. The loser is measured against the balance after the winner:
    // 400000 − 300000 = 100000, which is less than 300000.
    const int ok = (got[0] ? 1 : 0) + (got[1] ? 1 : 0);
    EXPECT_EQ(ok, 1);
    for (const auto& g : got) {
        if (g) {
            EXPECT_EQ(*g, 100000);
        } else {
            EXPECT_EQ(g.error().msg, "nominal melebihi sisa piutang Rp 100.000");
        }
    }
    // Only one 300000 payment reached the sale.
    EXPECT_EQ(num("SELECT dibayar FROM penjualan WHERE id = ?", {kredit.ID}), 300000);
}

TEST_F(History, ListsDetailAndLimits) {
    // 505 sales without lines on two days, inserted directly, plus one real sale with lines.
    auto tx = pool().begin();
    ASSERT_TRUE(tx);
    // Rows 1–5 fall on 2024-04-01 and rows 6–505 on 2024-04-02, all numbered with the 20240401
    // prefix. Each row's waktu is 08:00 plus i seconds, so a higher i is newer.
    for (int i = 1; i <= 505; ++i) {
        const std::string id = formatSaleNo("20240401", i);
        const std::string day = i <= 5 ? "2024-04-01" : "2024-04-02";
        auto r = tx->exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, metode, total, bayar, pelanggan_nama) "
                          "VALUES (?, ?, DATE_ADD(?, INTERVAL ? SECOND), ?, 'Sari', 'Pagi', 'TUNAI', 1000, 1000, '')",
                          {id, id, day + " 08:00:00", i, day});
        ASSERT_TRUE(r) << r.error().msg;
    }
    ASSERT_TRUE(tx->commit());
    ClockGuard clock(2024, 4, 3, 9, 0, 0);
    // Booked at 2024-04-03 09:00, this sale is newer than every inserted row.
    Transaction t = cart({line("001248", 2, 3000), line("001247", 3, 1000)});
    shopPrices(t);
    ASSERT_TRUE(PayAndPrint(*store, t));

    struct Case {
        const char* name;
        std::function<Result<std::vector<SaleRow>>()> call;
        size_t wantSize;
        std::string wantFirst, wantLast;
    };
    // Lists run newest first. "All dates" holds the real sale plus rows 505 down to 7, which makes
    // 500. Recent with 0 gives 8: the real sale plus rows 505 to 499. Recent with 3 gives the real
    // sale, 505 and 504.
    const Case cases[] = {
        {"all dates: the 500 newest", [&] { return ListPenjualan(*store, ""); }, 500, t.ID, formatSaleNo("20240401", 7)},
        {"one day", [&] { return ListPenjualan(*store, "2024-04-01"); }, 5, formatSaleNo("20240401", 5),
         formatSaleNo("20240401", 1)},
        {"a day without sales", [&] { return ListPenjualan(*store, "2024-04-09"); }, 0, "", ""},
        {"recent, 0 means 8", [&] { return RecentSales(*store, 0); }, 8, t.ID, formatSaleNo("20240401", 499)},
        {"recent, 3", [&] { return RecentSales(*store, 3); }, 3, t.ID, formatSaleNo("20240401", 504)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = c.call();
        ASSERT_TRUE(r) << r.error().msg;
        ASSERT_EQ(r->size(), c.wantSize);
        if (c.wantSize == 0) continue;
        EXPECT_EQ(r->front().ID, c.wantFirst);
        EXPECT_EQ(r->back().ID, c.wantLast);
    }

    auto recent = RecentSales(*store, 2);
    ASSERT_TRUE(recent);
    const SaleRow& withLines = recent->at(0);
    // ItemCount counts lines (2), while Qty sums their quantities: 2 + 3 = 5.
    EXPECT_EQ(withLines.ItemCount, 2);
    EXPECT_EQ(withLines.Qty, 5);
    EXPECT_EQ(withLines.Sisa, 0);
    EXPECT_EQ(withLines.Waktu.substr(0, 19), "2024-04-03T09:00:00");
    const SaleRow& without = recent->at(1);
    // The inserted rows set no payment terms, yet read back as TUNAI with an empty due date.
    EXPECT_EQ(without.ItemCount, 0);
    EXPECT_EQ(without.Qty, 0);
    EXPECT_EQ(without.CaraBayar, "TUNAI");
    EXPECT_EQ(without.JatuhTempo, "");

    // Detail: lines by name, no payments as an empty list; a sale without lines has null items.
    auto d = GetSaleDetail(*store, t.ID);
    ASSERT_TRUE(d && d->has_value());
    ASSERT_EQ((*d)->Items.size(), 2u);
    // Lines are ordered by name, so "Barang 001247" comes before "Barang 001248" even though it
    // was second in the cart. Items[1] is the qty-2 line.
    EXPECT_EQ((*d)->Items[0].Kode, "001247");
    EXPECT_EQ((*d)->Items[1].Qty, 2);
    json dj = toJSON(**d);
    EXPECT_TRUE(dj["riwayat"].is_array());
    EXPECT_TRUE(dj["riwayat"].empty());
    EXPECT_EQ(dj["pelangganNama"], "Umum");
    auto empty = GetSaleDetail(*store, formatSaleNo("20240401", 3));
    ASSERT_TRUE(empty && empty->has_value());
    EXPECT_TRUE(toJSON(**empty)["items"].is_null());
    // An unknown id is a success holding an empty optional, not an error.
    auto none = GetSaleDetail(*store, "TRX-19990101-0001");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace kel::test
