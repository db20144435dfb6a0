// The sync outbox: the record queued for a sale, and the queue operations the sync client uses.
#include <gtest/gtest.h>

#include "sales_fixture.hpp"
#include "store/outbox.hpp"

namespace kel::test {
namespace {

// Outbox helpers read the queued JSON for a sale and queue bare records directly.
class Outbox : public SalesDB {
protected:
    json payloadOf(const std::string& trxId) {
        auto r = pool().queryRow("SELECT payload FROM sync_outbox WHERE trx_id = ?", {trxId});
        EXPECT_TRUE(r && *r) << "no outbox row for " << trxId;
        // A missing row fails the test and yields a null json.
        return r && *r ? json::parse((*r)->str(0)) : json();
    }
    // Queues `n` records numbered from `from` on their own statements.
    std::vector<int64_t> enqueue(int from, int n) {
        std::vector<int64_t> ids;
        for (int i = from; i < from + n; ++i) {
            SyncTrx s;
            s.No = formatSaleNo("20240501", i);
            auto r = AntrekanSinkron(*store, s);
            EXPECT_TRUE(r) << r.error().msg;
            // Each record's id is taken as the table's greatest id just after it is queued. This
            // relies on queuing one record at a time.
            ids.push_back(count("SELECT MAX(id) FROM sync_outbox"));
        }
        return ids;
    }
};

TEST_F(Outbox, SaleIsQueuedWithTheFieldsTheServerReads) {
    ClockGuard clock(2024, 5, 1, 10, 20, 30);
    // The seeded purchase prices, to be compared with the hargaBeli values the payload carries.
    const double beli = num("SELECT harga_beli FROM produk WHERE kode = '001249'");
    const double beli2 = num("SELECT harga_beli FROM produk WHERE kode = '001248'");

    // The cart totals 2×10000 + 15000 = 35000 and tenders 50000. With shopPrices and no PPN,
    // TotalAkhir must be exactly 35000.
    Transaction tunai = cart({line("001249", 2, 10000), line("001248", 1, 15000)}, 50000);
    shopPrices(tunai);
    ASSERT_EQ(tunai.TotalAkhir, 35000);
    ASSERT_TRUE(PayAndPrint(*store, tunai));
    const json p = payloadOf(tunai.ID);
    std::vector<std::string> keys;
    for (const auto& [k, v] : p.items()) keys.push_back(k);
    // Both the set of keys and their order are fixed here.
    EXPECT_EQ(keys, (std::vector<std::string>{"no", "waktu", "tanggal", "kasir", "shift", "pelangganNama", "metode",
                                              "caraBayar", "jatuhTempo", "subtotal", "diskon", "ppn", "total", "bayar",
                                              "dibayar", "items"}));
    EXPECT_EQ(p["no"], tunai.No);
    EXPECT_EQ(p["waktu"], "2024-05-01 10:20:30");
    EXPECT_EQ(p["tanggal"], "2024-05-01");
    EXPECT_EQ(p["total"], 35000);
    EXPECT_EQ(p["bayar"], 50000);
    EXPECT_EQ(p["dibayar"], 50000) << "a cash sale sends the amount tendered";
    EXPECT_EQ(p["caraBayar"], "TUNAI");
    EXPECT_EQ(p["jatuhTempo"], "");
    ASSERT_EQ(p["items"].size(), 2u);
    EXPECT_EQ(p["items"][0]["kode"], "001249");
    EXPECT_EQ(p["items"][0]["qty"], 2);
    EXPECT_DOUBLE_EQ(p["items"][0]["hargaBeli"].get<double>(), beli);
    // These guards keep the checks meaningful: a zero price, or two equal prices, would hide a
    // missing or swapped hargaBeli.
    EXPECT_GT(beli, 0);
    EXPECT_DOUBLE_EQ(p["items"][1]["hargaBeli"].get<double>(), beli2);
    EXPECT_NE(beli2, beli);

    Transaction kredit = cart({line("001250", 1, 80000)});
    shopPrices(kredit);
    // A lowercase method goes in here and comes out as KREDIT in the payload.
    kredit.CaraBayar = "kredit";
    kredit.PelangganID = pelangganId("PL-0002");
    // The cart is re-priced with PL-0002's level so that it matches what the shop charges that
    // customer. Setting Bayar to 0 afterwards means no down payment, so dibayar is queued as 0.
    price(kredit, {.pelanggan = pelangganHarga(*kredit.PelangganID)});
    kredit.JatuhTempo = "2024-06-30";
    kredit.Bayar = 0;
    ASSERT_TRUE(PayAndPrint(*store, kredit));
    const json k = payloadOf(kredit.ID);
    EXPECT_EQ(k["dibayar"], 0);
    EXPECT_EQ(k["bayar"], 0);
    EXPECT_EQ(k["caraBayar"], "KREDIT");
    EXPECT_EQ(k["jatuhTempo"], "2024-06-30");

    // A record built without lines or terms, and with fewer purchase prices than lines.
    Transaction bare;
    bare.No = "TRX-20240501-0099";
    // With no lines and no purchase prices, items is an empty array, not null, and an unset
    // payment method is queued as TUNAI.
    const json b = toJSON(buildSyncTrx(bare, {}));
    EXPECT_TRUE(b["items"].is_array());
    EXPECT_TRUE(b["items"].empty());
    EXPECT_EQ(b["caraBayar"], "TUNAI");
    // Only one purchase price is given for two lines, so the second line gets 0.
    const json two = toJSON(buildSyncTrx(cart({line("A", 1), line("B", 1)}), {1234}));
    EXPECT_EQ(two["items"][0]["hargaBeli"], 1234);
    EXPECT_EQ(two["items"][1]["hargaBeli"], 0);
}

TEST_F(Outbox, BatchMarkAndStatistics) {
    // On an empty queue every count is 0 and the last-sent time reads as the epoch. Marking empty
    // id lists still succeeds.
    auto empty = StatistikOutbox(*store);
    ASSERT_TRUE(empty) << empty.error().msg;
    EXPECT_EQ(empty->Pending, 0);
    EXPECT_EQ(empty->Terkirim, 0);
    EXPECT_EQ(empty->Gagal, 0);
    EXPECT_EQ(empty->TerakhirKirim, "1970-01-01 00:00:00");
    EXPECT_EQ(empty->ErrorTerakhir, "");
    EXPECT_TRUE(TandaiTerkirim(*store, {}));
    EXPECT_TRUE(TandaiGagal(*store, {}, "x"));

    // 205 records are queued. The first three are marked sent, leaving 202 pending, with ids[3]
    // (number 4) the oldest of them.
    const auto ids = enqueue(1, 205);
    {
        ClockGuard clock(2024, 5, 2, 7, 8, 9);
        ASSERT_TRUE(TandaiTerkirim(*store, {ids[0], ids[1], ids[2]}));
    }

    struct Case {
        int limit;
        size_t want;
    };
    // A limit of 0 or below falls back to 200. A limit of 500 returns all 202 pending records.
    for (const Case c : {Case{0, 200}, Case{-1, 200}, Case{5, 5}, Case{500, 202}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        auto batch = AmbilAntrean(*store, c.limit);
        ASSERT_TRUE(batch) << batch.error().msg;
        ASSERT_EQ(batch->size(), c.want);
        EXPECT_EQ(batch->front().ID, ids[3]) << "oldest unsent first, sent rows never";
        for (size_t i = 1; i < batch->size(); ++i) EXPECT_LT((*batch)[i - 1].ID, (*batch)[i].ID);
        EXPECT_EQ(batch->front().TrxID, formatSaleNo("20240501", 4));
        EXPECT_EQ(json::parse(batch->front().Payload)["no"], batch->front().TrxID);
    }

    // ids[3] fails twice, so its attempt count is 2 and its text ends as "server 500". ids[4]
    // fails once with "timeout".
    ASSERT_TRUE(TandaiGagal(*store, {ids[3], ids[4]}, "timeout"));
    ASSERT_TRUE(TandaiGagal(*store, {ids[3]}, "server 500"));
    const std::string panjang(300, 'x');
    // The stored text is cut to 255 characters, and its leading bytes must stay intact.
    ASSERT_TRUE(TandaiGagal(*store, {ids[5]}, "\xC3\xA9" + panjang));  // longer than the column holds
    auto batch = AmbilAntrean(*store, 3);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 3u);
    EXPECT_EQ((*batch)[0].Percobaan, 2) << "failed rows stay in the batch";
    EXPECT_EQ((*batch)[1].Percobaan, 1);
    auto pesan = pool().queryRow("SELECT pesan, CHAR_LENGTH(pesan) FROM sync_outbox WHERE id = ?", {ids[5]});
    ASSERT_TRUE(pesan && *pesan);
    EXPECT_EQ((*pesan)->i64(1), 255);
    EXPECT_TRUE((*pesan)->str(0).starts_with("\xC3\xA9xxx"));

    auto st = StatistikOutbox(*store);
    ASSERT_TRUE(st) << st.error().msg;
    // Failed rows still count as pending: 202 pending, 3 sent, and 3 failed (ids[3], ids[4],
    // ids[5]).
    EXPECT_EQ(st->Pending, 202);
    EXPECT_EQ(st->Terkirim, 3);
    EXPECT_EQ(st->Gagal, 3);
    EXPECT_EQ(st->TerakhirKirim, "2024-05-02 07:08:09");
    EXPECT_EQ(st->ErrorTerakhir, "timeout") << "the greatest text among pending failures";

    // Sending a failed row clears its text.
    {
        ClockGuard clock(2024, 5, 3, 1, 2, 3);
        // Marking ids[4] and ids[5] sent clears their text. Pending drops to 200, sent rises to 5,
        // and only ids[3] still carries a failure, with "server 500".
        ASSERT_TRUE(TandaiTerkirim(*store, {ids[4], ids[5]}));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_outbox WHERE id IN (?, ?) AND pesan = '' AND terkirim IS NOT NULL",
                    {ids[4], ids[5]}),
              2);
    st = StatistikOutbox(*store);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->Pending, 200);
    EXPECT_EQ(st->Terkirim, 5);
    EXPECT_EQ(st->Gagal, 1);
    EXPECT_EQ(st->TerakhirKirim, "2024-05-03 01:02:03");
    EXPECT_EQ(st->ErrorTerakhir, "server 500");
}

TEST_F(Outbox, CleanUpKeepsPendingRowsAndRecentlySentOnes) {
    // At 2024-05-31 12:00, a sent row older than 30 days is removed and one exactly 30 days old is
    // kept. Unsent rows are kept however old.
    ClockGuard clock(2024, 5, 31, 12, 0, 0);
    struct Case {
        const char* name;
        std::optional<std::string> terkirim;
        bool kept;
    };
    const Case cases[] = {
        {"sent 31 days ago", "2024-04-30 12:00:00", false},
        {"sent one second more than 30 days ago", "2024-05-01 11:59:59", false},
        {"sent exactly 30 days ago", "2024-05-01 12:00:00", true},
        {"sent 29 days ago", "2024-05-02 12:00:00", true},
        {"pending for 100 days", std::nullopt, true},
    };
    std::vector<int64_t> ids = enqueue(1, static_cast<int>(std::size(cases)));
    // Every row gets the same creation time, 100 days back, so only terkirim decides what is kept.
    // Pending rows keep a null terkirim.
    for (size_t i = 0; i < std::size(cases); ++i)
        exec("UPDATE sync_outbox SET terkirim = ?, dibuat = '2024-02-21 12:00:00' WHERE id = ?",
             {cases[i].terkirim, ids[i]});
    ASSERT_TRUE(BersihkanOutbox(*store));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(count("SELECT COUNT(*) FROM sync_outbox WHERE id = ?", {ids[i]}), cases[i].kept ? 1 : 0);
    }
}

TEST_F(Outbox, StockSnapshotLeavesOutInactiveProducts) {
    // Deactivating one product, and requiring more than 5 active ones, makes both the exclusion
    // and the limit of 5 observable.
    exec("UPDATE produk SET aktif = 0 WHERE kode = '001240'");
    const int64_t active = count("SELECT COUNT(*) FROM produk WHERE aktif = 1");
    ASSERT_GT(active, 5);
    // A limit of 0 returns every active product in ascending Kode order, each carrying its current
    // stock and purchase price.
    auto all = SnapshotStok(*store, 0);
    ASSERT_TRUE(all) << all.error().msg;
    ASSERT_EQ(static_cast<int64_t>(all->size()), active);
    for (size_t i = 1; i < all->size(); ++i) EXPECT_LT((*all)[i - 1].Kode, (*all)[i].Kode);
    for (const auto& p : *all) {
        EXPECT_NE(p.Kode, "001240");
        EXPECT_EQ(p.Stok, stok(p.Kode));
        EXPECT_EQ(p.HargaBeli, num("SELECT harga_beli FROM produk WHERE kode = ?", {p.Kode}));
    }
    auto five = SnapshotStok(*store, 5);
    ASSERT_TRUE(five);
    ASSERT_EQ(five->size(), 5u);
    // The limited snapshot takes the first products of the same order.
    EXPECT_EQ(five->front().Kode, all->front().Kode);
    const json j = toJSON(five->front());
    EXPECT_TRUE(j.contains("hargaBeli") && j.contains("stok") && j.contains("satuan"));
}

}  // namespace
}  // namespace kel::test
