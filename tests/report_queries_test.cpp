// Dashboard, report queries and the regional analysis against the hand-worked fixture.
#include <gtest/gtest.h>

#include "app/operations.hpp"
#include "report/dashboard.hpp"
#include "report/laporan.hpp"
#include "report/wilayah_analisa.hpp"
#include "purchasing_fixture.hpp"
#include "report/dokumen.hpp"
#include "report_fixture.hpp"
#include "store/retur.hpp"
#include "support/app_env.hpp"

namespace kel {
namespace {

// Shares one ReportFixture across every test in the suite. It is built once before the first test
// and deleted after the last, so the tests here only read from it.
class ReportQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fx = new test::ReportFixture();
        fx->build();
    }
    static void TearDownTestSuite() {
        delete fx;
        fx = nullptr;
    }
    // If build stopped on a failed assertion, store may be null, and each test then fails here
    // instead of dereferencing it.
    void SetUp() override { ASSERT_TRUE(fx && fx->store); }
    Store& s() { return *fx->store; }
    static test::ReportFixture* fx;
};
test::ReportFixture* ReportQueries::fx = nullptr;

TEST_F(ReportQueries, DashboardToday) {
    // Pins the clock to the fixture's today, because an empty date asks the dashboard for the
    // current day.
    test::ClockGuard clk(2025, 3, 2, 10);
    auto d = Dashboard(s(), "");
    ASSERT_TRUE(d) << d.error().msg;
    EXPECT_EQ(d->Tanggal, "2025-03-02");
    // S1 + S2; the cancelled S3 never counts.
    EXPECT_EQ(d->TrxHariIni, 2);
    EXPECT_DOUBLE_EQ(d->OmzetHariIni, 46000);
    // Paid in is 50 000 + 16 000 and change is 20 000 + 0. The average is 46 000 / 2.
    EXPECT_DOUBLE_EQ(d->MasukHariIni, 66000);
    EXPECT_DOUBLE_EQ(d->KembaliHariIni, 20000);
    EXPECT_DOUBLE_EQ(d->RataTrx, 23000);
    // 24 Feb to today: S5, S4, S1, S2.
    EXPECT_DOUBLE_EQ(d->Omzet7Hari, 156000);
    // P09 is inactive, so eight of the nine products count.
    EXPECT_EQ(d->TotalProduk, 8);
    EXPECT_EQ(d->StokMenipis, 6);  // P02, P03 (0 at minimum 0), P04, P06, P07, P08; not the inactive P09
    // Both held carts count, including the one from 1 January.
    EXPECT_EQ(d->HoldAktif, 2);
    // Stock × purchase price over active products, with P04 contributing −2 × 20 000.
    EXPECT_DOUBLE_EQ(d->NilaiPersediaan, 582000);

    // The chart across the end of February.
    struct G {
        const char *hari, *tanggal;
        double omzet;
        int64_t trx;
    };
    // The seven days end on today, and days without sales appear with zeros. Hari is the two-digit
    // day of the month.
    const G want[] = {{"24", "2025-02-24", 70000, 1}, {"25", "2025-02-25", 0, 0}, {"26", "2025-02-26", 0, 0},
                      {"27", "2025-02-27", 0, 0},     {"28", "2025-02-28", 40000, 1}, {"01", "2025-03-01", 0, 0},
                      {"02", "2025-03-02", 46000, 2}};
    ASSERT_EQ(d->Grafik.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(want[i].tanggal);
        EXPECT_EQ(d->Grafik[i].Hari, want[i].hari);
        EXPECT_EQ(d->Grafik[i].Tanggal, want[i].tanggal);
        EXPECT_DOUBLE_EQ(d->Grafik[i].Omzet, want[i].omzet);
        EXPECT_EQ(d->Grafik[i].Trx, want[i].trx);
    }

    // Thirty days from 1 February: S7 (January) is outside; P01 sold under two names is listed once.
    struct T {
        const char *kode, *nama;
        double qty, total;
    };
    // Ordered by revenue, highest first. P01 merges S1 (2, 30 000) and S4 (3, 40 000), and its
    // shown name is the one on S4's line.
    const T top[] = {{"P01", "Kopi Bubuk Lama", 5, 70000},
                     {"P06", "Beras 5kg", 1, 68000},
                     {"P04", "Minyak Goreng", 1, 25000},
                     {"P02", "Teh Celup", 2, 16000},
                     {"PX", "Barang Lama", 1, 5000}};
    ASSERT_EQ(d->TopProduk_.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d->TopProduk_[i].Kode, top[i].kode);
        EXPECT_EQ(d->TopProduk_[i].Nama, top[i].nama);
        EXPECT_DOUBLE_EQ(d->TopProduk_[i].Qty, top[i].qty);
        EXPECT_DOUBLE_EQ(d->TopProduk_[i].Total, top[i].total);
    }

    // Six low products, only the five lowest listed; P02 (5 at minimum 5) is left out.
    const std::vector<std::string> low{"P04", "P03", "P06", "P07", "P08"};
    ASSERT_EQ(d->StokRendah_.size(), low.size());
    // Ordered by stock, lowest first: −2, 0, 1, 2, 4.
    for (size_t i = 0; i < low.size(); ++i) EXPECT_EQ(d->StokRendah_[i].Kode, low[i]);
    EXPECT_DOUBLE_EQ(d->StokRendah_[0].Stok, -2);
    EXPECT_DOUBLE_EQ(d->StokRendah_[0].StokMin, 5);
}

TEST_F(ReportQueries, DashboardOtherDayKeepsTheChartOnToday) {
    test::ClockGuard clk(2025, 3, 2, 10);
    struct Case {
        const char* tanggal;
        int64_t trx;
        double omzet, rata, omzet7;
    };
    // The seven-day figure has no upper bound; the day figures follow the reported day.
    // The first three windows reach back to S6 (23 Feb) and on past the reported day: 186 000;
    // from 27 Feb on only S4, S1 and S2 remain.
    const Case cases[] = {{"2025-02-28", 1, 40000, 40000, 186000}, {"2025-02-26", 0, 0, 0, 186000},
                          {"2025-02-24", 1, 70000, 70000, 186000}, {"2025-03-05", 0, 0, 0, 86000}};
    // For 2025-03-05 the window starts 27 Feb: 40 000 + 30 000 + 16 000 = 86 000. The earlier
    // dates add S5's 70 000 and S6's 30 000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tanggal);
        auto d = Dashboard(s(), c.tanggal);
        ASSERT_TRUE(d) << d.error().msg;
        EXPECT_EQ(d->Tanggal, c.tanggal);
        EXPECT_EQ(d->TrxHariIni, c.trx);
        EXPECT_DOUBLE_EQ(d->OmzetHariIni, c.omzet);
        EXPECT_DOUBLE_EQ(d->RataTrx, c.rata);
        EXPECT_DOUBLE_EQ(d->Omzet7Hari, c.omzet7);
        ASSERT_EQ(d->Grafik.size(), 7u);
        EXPECT_EQ(d->Grafik.back().Tanggal, "2025-03-02");
        EXPECT_EQ(d->Grafik.front().Tanggal, "2025-02-24");
    }
}

TEST_F(ReportQueries, DashboardEmptyShopSendsArraysAndZeros) {
    test::ClockGuard clk(2025, 3, 2, 10);
    // A separate fresh store, so emptying its products leaves the shared fixture untouched.
    auto empty = test::openFreshStore("repdash");
    ASSERT_TRUE(empty);
    test::execOrFail(*empty, "DELETE FROM harga_level");
    test::execOrFail(*empty, "DELETE FROM produk");
    auto d = Dashboard(*empty, "2025-03-02");
    ASSERT_TRUE(d) << d.error().msg;
    // Here the empty lists serialise as JSON arrays and the chart keeps its seven days. The sales
    // report's empty lists come out as null instead.
    const json j = toJSON(*d);
    EXPECT_EQ(j["trxHariIni"], 0);
    EXPECT_EQ(j["omzetHariIni"], 0.0);
    EXPECT_EQ(j["rataTrx"], 0.0);
    EXPECT_EQ(j["grafik"].size(), 7u);
    EXPECT_TRUE(j["topProduk"].is_array() && j["topProduk"].empty());
    EXPECT_TRUE(j["stokRendah"].is_array() && j["stokRendah"].empty());
}

TEST_F(ReportQueries, SalesReportPeriods) {
    struct Case {
        const char *dari, *sampai;
        int64_t trx;
        double omzet;
        size_t days;
    };
    // All completed sales come to 298 000 on six distinct days. 24–28 Feb is S5 + S4 = 110 000,
    // and up to 20 Jan is S7 + S9 = 112 000.
    const Case cases[] = {
        {"", "", 7, 298000, 6},                     // every completed sale
        {"2025-02-28", "2025-02-28", 1, 40000, 1},  // one day
        {"2025-02-24", "2025-02-28", 2, 110000, 2}, // both bounds inclusive
        {"2025-02-24", "", 4, 156000, 3},           // open upper bound
        {"", "2025-01-20", 2, 112000, 2},           // open lower bound
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dari) + ".." + c.sampai);
        auto r = GetLaporanPenjualan(s(), c.dari, c.sampai);
        ASSERT_TRUE(r) << r.error().msg;
        // The bounds are echoed back as given, empty strings included.
        EXPECT_EQ(r->Dari, c.dari);
        EXPECT_EQ(r->Sampai, c.sampai);
        EXPECT_EQ(r->TotalTrx, c.trx);
        EXPECT_DOUBLE_EQ(r->TotalOmzet, c.omzet);
        EXPECT_EQ(r->Harian.size(), c.days);
    }

    auto all = GetLaporanPenjualan(s(), "", "");
    ASSERT_TRUE(all);
    ASSERT_EQ(all->Harian.size(), 6u);
    // Days run oldest first, and each date carries a midnight time part after its first ten
    // characters.
    EXPECT_EQ(all->Harian[0].Tanggal.substr(0, 10), "2025-01-15");
    EXPECT_EQ(all->Harian[5].Tanggal.substr(0, 10), "2025-03-02");
    EXPECT_EQ(all->Harian[5].Tanggal.substr(10, 9), "T00:00:00");
    EXPECT_EQ(all->Harian[5].Trx, 2);
    EXPECT_DOUBLE_EQ(all->Harian[5].Omzet, 46000);
    ASSERT_EQ(all->PerMetode.size(), 3u);
    // Methods are ordered by name. TUNAI is S1, S4, S6, S7 and S9: 30 000 + 40 000 + 30 000 + 100
    // 000 + 12 000.
    const std::tuple<const char*, int64_t, double> metode[] = {{"DEBIT", 1, 70000}, {"QRIS", 1, 16000}, {"TUNAI", 5, 212000}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all->PerMetode[i].Metode, std::get<0>(metode[i]));
        EXPECT_EQ(all->PerMetode[i].Trx, std::get<1>(metode[i]));
        EXPECT_DOUBLE_EQ(all->PerMetode[i].Omzet, std::get<2>(metode[i]));
    }
    ASSERT_EQ(all->PerKasir.size(), 2u);
    // Ani has S1, S4, S6 and S7 = 200 000; Budi has S2, S5 and S9 = 98 000.
    EXPECT_EQ(all->PerKasir[0].Kasir, "Ani");
    EXPECT_EQ(all->PerKasir[0].Trx, 4);
    EXPECT_DOUBLE_EQ(all->PerKasir[0].Omzet, 200000);
    EXPECT_EQ(all->PerKasir[1].Kasir, "Budi");
    EXPECT_DOUBLE_EQ(all->PerKasir[1].Omzet, 98000);

    auto none = GetLaporanPenjualan(s(), "2024-01-01", "2024-01-31");
    ASSERT_TRUE(none);
    const json j = toJSON(*none);
    EXPECT_EQ(j["totalTrx"], 0);
    EXPECT_EQ(j["totalOmzet"], 0.0);
    // With no sales, the lists are null in JSON rather than empty arrays.
    EXPECT_TRUE(j["harian"].is_null());
    EXPECT_TRUE(j["perMetode"].is_null());
    EXPECT_TRUE(j["perKasir"].is_null());
}

TEST_F(ReportQueries, BestSellersAndMargin) {
    auto r = GetProdukTerlaris(s(), "", "", 0);  // 0 means 10
    ASSERT_TRUE(r) << r.error().msg;
    struct W {
        const char* kode;
        double qty, omzet, margin;
    };
    // Margin at today's purchase price; PX no longer exists, so its margin is its revenue.
    const W want[] = {{"P07", 10, 100000, 10000}, {"P01", 5, 70000, 20000}, {"P06", 1, 68000, 8000},
                      {"P04", 1, 25000, 5000},    {"P02", 2, 16000, 6000},  {"P05", 3, 12000, 3000},
                      {"PX", 1, 5000, 5000}};
    // Rows go by revenue, highest first, and only seven codes were sold. Margin is revenue minus
    // quantity × the current purchase price; for P02 that is 16 000 − 2 × 5 000 = 6 000.
    ASSERT_EQ(r->size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].kode);
        EXPECT_EQ((*r)[i].Kode, want[i].kode);
        EXPECT_DOUBLE_EQ((*r)[i].Qty, want[i].qty);
        EXPECT_DOUBLE_EQ((*r)[i].Omzet, want[i].omzet);
        EXPECT_DOUBLE_EQ((*r)[i].Margin, want[i].margin);
    }
    // The name comes from S4's line, as on the dashboard.
    EXPECT_EQ((*r)[1].Nama, "Kopi Bubuk Lama");

    auto two = GetProdukTerlaris(s(), "", "", 2);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    // With a limit of 2, only P07 and P01 remain.
    EXPECT_EQ((*two)[1].Kode, "P01");

    // A negative limit still returns both products sold that day.
    auto day = GetProdukTerlaris(s(), "2025-03-02", "2025-03-02", -5);
    ASSERT_TRUE(day);
    ASSERT_EQ(day->size(), 2u);  // S1 and S2; the cancelled S3 would have put P01 at 1 029 000
    // P01 from S1 (30 000) ranks above P02 (16 000).
    EXPECT_DOUBLE_EQ((*day)[0].Omzet, 30000);

    auto none = GetProdukTerlaris(s(), "2024-01-01", "2024-01-01", 10);
    ASSERT_TRUE(none);
    // An empty result serialises as an array.
    EXPECT_TRUE(toJSON(*none).is_array());
    EXPECT_TRUE(none->empty());
}

TEST_F(ReportQueries, GrossProfit) {
    struct Case {
        const char *dari, *sampai;
        double omzet, hpp;
    };
    // Cost here is each line's stored unit cost × quantity. All time gives 20 000 + 10 000 + 30
    // 000 + 60 000 + 23 000 + 90 000 + 9 000 = 242 000, and 23–24 Feb gives 23 000 + 60 000 = 83
    // 000.
    const Case cases[] = {{"", "", 298000, 242000},
                          {"2025-03-02", "2025-03-02", 46000, 30000},
                          {"2025-02-23", "2025-02-24", 100000, 83000},
                          {"2024-01-01", "2024-12-31", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dari) + ".." + c.sampai);
        auto r = GetLabaRugi(s(), c.dari, c.sampai);
        ASSERT_TRUE(r) << r.error().msg;
        EXPECT_DOUBLE_EQ(r->Omzet, c.omzet);
        EXPECT_DOUBLE_EQ(r->HPP, c.hpp);
        EXPECT_DOUBLE_EQ(r->LabaKotor, c.omzet - c.hpp);
        // With no revenue the margin is 0.
        EXPECT_DOUBLE_EQ(r->MarginPct, c.omzet > 0 ? (c.omzet - c.hpp) / c.omzet * 100 : 0);
    }
}

// The profit of a small shop with PPN and a sales return, worked out by hand:
//   1 March  sale A: 3 × Kopi at 10 000 (cost 6 000), PPN 3 300, total 33 300
//   2 March  sale B: 2 × Teh at 5 000 (cost 3 000), discount 1 000, PPN 990, total 9 990
//   2 March  one Kopi of sale A comes back: 10 000, its cost 6 000
class LabaBersih : public test::PurchasingDB {
protected:
    void SetUp() override {
        PurchasingDB::SetUp();
        product("KOPI", "Kopi", 50, 6000);
        product("TEH", "Teh", 50, 3000);
        // The arguments after the id match the figures above: lines as (code, quantity, line
        // total, unit cost), then discount, PPN and date.
        storedSale("TRX-20250301-0001", {{"KOPI", 3, 30000, 6000}}, 0, 3300, "2025-03-01");
        storedSale("TRX-20250302-0002", {{"TEH", 2, 10000, 3000}}, 1000, 990, "2025-03-02");
        // Summaries are rebuilt after the two sales but before the return. The return therefore
        // reaches them only through CreateReturPenjualan, yet the loop below expects both paths to
        // agree.
        ASSERT_TRUE(bangunUlangRingkasan(*store));
        // The pinned clock dates the return on 2 March, sale B's day rather than sale A's.
        test::ClockGuard clk(2025, 3, 2, 11, 0, 0);
        auto r = CreateReturPenjualan(*store, "TRX-20250301-0001", "Sari", "rusak", {ReturItem{"KOPI", "", 1, 0, 0}});
        ASSERT_TRUE(r) << r.error().msg;
    }
};

TEST_F(LabaBersih, PpnAndReturnsAreNoRevenue) {
    struct Case {
        const char *dari, *sampai;
        double omzet, ppn, retur, bersih, hppPenjualan, hppRetur, laba;
    };
    // All time: gross is 33 300 + 9 990 = 43 290, and net is 43 290 − 4 290 − 10 000 = 29 000.
    // Cost is 24 000 − 6 000 = 18 000, so profit is 11 000 and margin is 11 000 / 29 000 = 37.9%.
    const Case cases[] = {
        {"", "", 43290, 4290, 10000, 29000, 24000, 6000, 11000},
        {"2025-03-01", "2025-03-01", 33300, 3300, 0, 30000, 18000, 0, 12000},
        // A day whose return outweighs its sales: the net sales fall below 0 and the margin is 0.
        {"2025-03-02", "2025-03-02", 9990, 990, 10000, -1000, 6000, 6000, -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dari) + ".." + c.sampai);
        // The path labelled summaries and the one labelled sales must give identical figures for
        // every period.
        for (const auto& [how, lr] : {std::pair{"summaries", GetLabaRugi(*store, c.dari, c.sampai)},
                                      std::pair{"sales", labaRugiLangsung(*store, c.dari, c.sampai)}}) {
            SCOPED_TRACE(how);
            ASSERT_TRUE(lr) << lr.error().msg;
            EXPECT_DOUBLE_EQ(lr->Omzet, c.omzet);
            EXPECT_DOUBLE_EQ(lr->PPN, c.ppn);
            EXPECT_DOUBLE_EQ(lr->ReturPenjualan, c.retur);
            EXPECT_DOUBLE_EQ(lr->PenjualanBersih, c.bersih);
            EXPECT_DOUBLE_EQ(lr->HPPPenjualan, c.hppPenjualan);
            EXPECT_DOUBLE_EQ(lr->HPPRetur, c.hppRetur);
            EXPECT_DOUBLE_EQ(lr->HPP, c.hppPenjualan - c.hppRetur);
            EXPECT_DOUBLE_EQ(lr->LabaKotor, c.laba);
            EXPECT_DOUBLE_EQ(lr->MarginPct, c.bersih > 0 ? c.laba / c.bersih * 100 : 0);
        }
    }
    // The all-time profit document. Its KPIs show the net cost of 18 000. Its statement rows show
    // deductions as negatives and add back the cost of the returned goods, in Indonesian number
    // format.
    auto d = buildDokumen(*store, "laba-rugi", "", "", 0);
    ASSERT_TRUE(d) << d.error().msg;
    std::vector<std::string> kpi, rows;
    for (const auto& k : d->KPI_) kpi.push_back(k.Label + "=" + k.Nilai);
    for (const auto& b : d->Bagian[0].Baris) rows.push_back(b.Sel[0].Teks + "=" + b.Sel[1].Teks);
    EXPECT_EQ(kpi, (std::vector<std::string>{"Penjualan Bersih=Rp 29.000", "Harga Pokok (HPP)=Rp 18.000",
                                             "Laba Kotor=Rp 11.000", "Margin=37,9%"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"Penjualan Kotor=Rp 43.290", "PPN Keluaran=Rp -4.290",
                                              "Retur Penjualan=Rp -10.000", "Penjualan Bersih=Rp 29.000",
                                              "Harga Pokok Penjualan (HPP)=Rp -24.000", "HPP Barang Diretur=Rp 6.000",
                                              "Laba Kotor=Rp 11.000"}));
}

TEST(ReportPeriod, ImpossibleDatesAndReversedRangesAreRefused) {
    struct Case {
        const char *dari, *sampai, *want;  // want empty: accepted
    };
    // Dates must be real calendar days written as YYYY-MM-DD. 29 Feb 2024 passes, while 30 Feb
    // 2025, month 13, day-first text and year 0999 are refused. Equal bounds pass, and a start
    // after the end is refused.
    const Case cases[] = {
        {"", "", ""},
        {"2025-02-28", "", ""},
        {"2025-03-01", "2025-03-01", ""},
        {"2024-02-29", "2024-03-31", ""},
        {"2025-02-30", "", "tanggal Dari tidak sah: 2025-02-30 (pakai tanggal yang ada di kalender)"},
        {"", "2025-13-01", "tanggal Sampai tidak sah: 2025-13-01 (pakai tanggal yang ada di kalender)"},
        {"15/03/2025", "", "tanggal Dari tidak sah: 15/03/2025 (pakai tanggal yang ada di kalender)"},
        {"0999-12-31", "", "tanggal Dari tidak sah: 0999-12-31 (pakai tanggal yang ada di kalender)"},
        {"2025-03-02", "2025-03-01", "tanggal Dari (2025-03-02) tidak boleh sesudah tanggal Sampai (2025-03-01)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dari) + ".." + c.sampai);
        auto r = periksaPeriode(c.dari, c.sampai);
        if (*c.want) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.want);
        } else {
            EXPECT_TRUE(r) << r.error().msg;
        }
    }
    // Every report over a period checks it before it reads, the document kinds included.
    test::AppOn app;
    const std::string want = "tanggal Dari (2025-03-02) tidak boleh sesudah tanggal Sampai (2025-03-01)";
    for (const char* op : {"GetLaporanPenjualan", "GetLabaRugi", "GetLaporanPembelian", "GetLaporanMutasiStok"})
        EXPECT_EQ(app.callWith(op, "2025-03-02", "2025-03-01")["error"], want) << op;
    // Extra arguments sit in each operation's own positions: the limit last, the level first, and
    // the document kind first.
    EXPECT_EQ(app.callWith("GetProdukTerlaris", "2025-03-02", "2025-03-01", 10)["error"], want);
    EXPECT_EQ(app.callWith("GetAnalisaWilayah", 2, "2025-03-02", "2025-03-01")["error"], want);
    for (const char* op : {"PreviewLaporan", "ExportLaporanPDF", "ExportLaporanExcel"})
        EXPECT_EQ(app.callWith(op, "laba-rugi", "2025-03-02", "2025-03-01", 0)["error"], want) << op;
}

TEST_F(ReportQueries, StockReportStatusesAndCategory) {
    auto r = GetLaporanStok(s(), "");
    ASSERT_TRUE(r) << r.error().msg;
    EXPECT_EQ(r->TotalProduk, 8);
    EXPECT_DOUBLE_EQ(r->TotalStok, 63);
    EXPECT_DOUBLE_EQ(r->NilaiPersediaan, 582000);  // P04's negative stock lowers it
    // Stock at or below 0 is kosong even when the minimum is 0 (P03, P04). Stock above 0 but at or
    // below the minimum is menipis (P02, P06, P07, P08). P01 and P05 are normal.
    EXPECT_EQ(r->StokNormal, 2);
    EXPECT_EQ(r->StokMenipis, 4);
    EXPECT_EQ(r->StokKosong, 2);
    std::map<std::string, std::string> status;
    for (const auto& b : r->Baris) status[b.Kode] = b.Status;
    const std::map<std::string, std::string> want{{"P01", "normal"},  {"P02", "menipis"}, {"P03", "kosong"},
                                                  {"P04", "kosong"},  {"P05", "normal"},  {"P06", "menipis"},
                                                  {"P07", "menipis"}, {"P08", "menipis"}};
    EXPECT_EQ(status, want);
    // Ordered by name.
    EXPECT_EQ(r->Baris.front().Nama, "Beras 5kg");
    EXPECT_EQ(r->Baris.back().Nama, "Teh Celup");
    EXPECT_EQ(r->Baris.front().Kategori, "Kat Pokok");

    struct Case {
        const char* kategori;
        std::vector<std::string> kode;
    };
    // The filter matches the category name, and rows within it still go by product name, so Beras
    // comes before Gula.
    const Case cases[] = {{"kat minum", {"P01", "P02"}},  // collation ignores case; inactive P09 left out
                          {"Kat Pokok", {"P06", "P03"}},
                          {"Tidak Ada", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kategori);
        auto k = GetLaporanStok(s(), c.kategori);
        ASSERT_TRUE(k) << k.error().msg;
        std::vector<std::string> got;
        for (const auto& b : k->Baris) got.push_back(b.Kode);
        EXPECT_EQ(got, c.kode);
        EXPECT_EQ(k->TotalProduk, static_cast<int64_t>(c.kode.size()));
        if (c.kode.empty()) {
            // An empty row list serialises as null.
            EXPECT_TRUE(toJSON(*k)["baris"].is_null());
        }
    }
}

TEST_F(ReportQueries, PurchaseReportEveryStatus) {
    auto r = GetLaporanPembelian(s(), "", "");
    ASSERT_TRUE(r) << r.error().msg;
    // Every status counts here, BATAL included.
    EXPECT_EQ(r->TotalTrx, 4);
    EXPECT_DOUBLE_EQ(r->TotalSubtotal, 390000);
    EXPECT_DOUBLE_EQ(r->TotalDiskon, 10000);
    EXPECT_DOUBLE_EQ(r->TotalPPN, 11000);
    EXPECT_DOUBLE_EQ(r->TotalTotal, 391000);
    std::map<std::string, std::pair<int64_t, double>> st;
    for (const auto& x : r->PerStatus) st[x.Status] = {x.Trx, x.Total};
    const std::map<std::string, std::pair<int64_t, double>> wantSt{
        {"BATAL", {1, 50000}}, {"DIPESAN", {1, 40000}}, {"DITERIMA", {1, 190000}}, {"DRAFT", {1, 111000}}};
    EXPECT_EQ(st, wantSt);
    ASSERT_EQ(r->PerSupplier.size(), 3u);
    // SUP-0001 is PB-1 111 000 + PB-2 190 000 = 301 000. The purchase without a supplier code
    // comes third and keeps its stored name.
    EXPECT_EQ(r->PerSupplier[0].SupplierKode, "SUP-0001");
    EXPECT_EQ(r->PerSupplier[0].Trx, 2);
    EXPECT_DOUBLE_EQ(r->PerSupplier[0].Total, 301000);
    EXPECT_EQ(r->PerSupplier[1].SupplierKode, "SUP-0002");
    EXPECT_EQ(r->PerSupplier[2].SupplierKode, "");
    EXPECT_EQ(r->PerSupplier[2].SupplierNama, "Toko Lama");
    ASSERT_EQ(r->Harian.size(), 3u);
    EXPECT_EQ(r->Harian[0].Tanggal.substr(0, 10), "2025-02-10");
    EXPECT_EQ(r->Harian[0].Trx, 2);
    std::vector<std::string> ids;
    for (const auto& b : r->Baris) ids.push_back(b.ID);
    // Rows go newest first by date: 1 March, 20 Feb, then the two purchases of 10 Feb.
    EXPECT_EQ(ids, (std::vector<std::string>{"PB-4", "PB-3", "PB-1", "PB-2"}));
    // Item counts come from pembelian_item: two placeholder lines for PB-1 and none for PB-3.
    EXPECT_EQ(r->Baris[2].ItemCount, 2);
    EXPECT_EQ(r->Baris[1].ItemCount, 0);
    EXPECT_EQ(r->Baris[2].Status, "DRAFT");

    struct Case {
        const char *dari, *sampai;
        int64_t trx;
        double total;
    };
    // 10–20 Feb is 111 000 + 190 000 + 50 000 = 351 000, and from 20 Feb on it is 50 000 + 40 000
    // = 90 000.
    const Case cases[] = {{"2025-02-10", "2025-02-20", 3, 351000},
                          {"", "2025-02-15", 2, 301000},
                          {"2025-02-20", "", 2, 90000},
                          {"2025-03-01", "2025-03-01", 1, 40000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dari) + ".." + c.sampai);
        auto p = GetLaporanPembelian(s(), c.dari, c.sampai);
        ASSERT_TRUE(p) << p.error().msg;
        EXPECT_EQ(p->TotalTrx, c.trx);
        EXPECT_DOUBLE_EQ(p->TotalTotal, c.total);
        EXPECT_EQ(p->Baris.size(), static_cast<size_t>(c.trx));
    }
    auto none = GetLaporanPembelian(s(), "2030-01-01", "");
    ASSERT_TRUE(none);
    const json j = toJSON(*none);
    // With no purchases, every list is null in JSON.
    for (const char* k : {"perStatus", "perSupplier", "harian", "baris"}) EXPECT_TRUE(j[k].is_null()) << k;
}

TEST_F(ReportQueries, StockMovement) {
    struct Row {
        const char* kode;
        const char* nama;
        double awal, masuk, keluar, akhir;
    };
    struct Case {
        const char *dari, *sampai;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        // Opening balances from the ledger before the period; PX without a product shows its code.
        {"2025-02-20",
         "2025-02-28",
         {{"P01", "Kopi Bubuk", 60, 10, 3, 67}, {"P02", "Teh Celup", 0, 7, 0, 7}, {"PX", "PX", 0, 0, 1, -1}}},
        // No lower bound: opening = closing - (in - out); P03 moved only after the period.
        {"",
         "2025-02-28",
         {{"P01", "Kopi Bubuk", 0, 70, 3, 67}, {"P02", "Teh Celup", 0, 7, 0, 7}, {"PX", "PX", 0, 0, 1, -1}}},
        // Everything; two P02 movements at the same moment: the later row's balance closes.
        {"",
         "",
         {{"P01", "Kopi Bubuk", 0, 70, 5, 65},
          {"P02", "Teh Celup", 0, 7, 2, 5},
          {"P03", "Gula Pasir", 0, 4, 0, 4},
          {"PX", "PX", 0, 0, 1, -1}}},
        {"2025-03-01", "", {{"P01", "Kopi Bubuk", 67, 0, 2, 65}, {"P02", "Teh Celup", 7, 0, 2, 5}, {"P03", "Gula Pasir", 0, 4, 0, 4}}},
    };
    // From 20 Feb, P01 opens at 60, the balance on its 1 Feb row. With no lower bound it opens at
    // 67 − (70 − 3) = 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dari) + ".." + c.sampai);
        auto r = GetLaporanMutasiStok(s(), c.dari, c.sampai);
        ASSERT_TRUE(r) << r.error().msg;
        // Rows go by code, and only codes that moved in the period appear. So P03 (5 March) is
        // absent before March, and PX is absent from 1 March on.
        ASSERT_EQ(r->Baris.size(), c.rows.size());
        double masuk = 0, keluar = 0;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const auto& g = r->Baris[i];
            const auto& w = c.rows[i];
            SCOPED_TRACE(w.kode);
            EXPECT_EQ(g.Kode, w.kode);
            EXPECT_EQ(g.Nama, w.nama);
            EXPECT_DOUBLE_EQ(g.StokAwal, w.awal);
            EXPECT_DOUBLE_EQ(g.Masuk, w.masuk);
            EXPECT_DOUBLE_EQ(g.Keluar, w.keluar);
            EXPECT_DOUBLE_EQ(g.StokAkhir, w.akhir);
            masuk += w.masuk;
            keluar += w.keluar;
        }
        EXPECT_EQ(r->TotalProduk, static_cast<int64_t>(c.rows.size()));
        EXPECT_DOUBLE_EQ(r->TotalMasuk, masuk);
        EXPECT_DOUBLE_EQ(r->TotalKeluar, keluar);
    }
    auto none = GetLaporanMutasiStok(s(), "2030-01-01", "2030-12-31");
    ASSERT_TRUE(none);
    // An empty movement list is an array, not null.
    EXPECT_TRUE(toJSON(*none)["baris"].is_array());
}

TEST_F(ReportQueries, RegionalRollUpAtEachLevel) {
    struct Row {
        const char* nama;
        int level;
        const char* induk;
        int64_t trx, pelanggan;
        double omzet, hpp;
    };
    struct Case {
        int requested, level;
        std::vector<Row> rows;
    };
    // C6's region was deleted: its sale counts nowhere. S2 has no customer: never counted. C4 is
    // inactive but its sale counts. Banten (level 1) and Bogor (level 2, under Jawa Barat) stay
    // themselves when the analysis goes deeper than their level.
    const Case cases[] = {
        {1, 1, {{"Jawa Barat", 1, "", 3, 3, 100000, 73000}, {"Banten", 1, "", 1, 1, 70000, 60000}}},
        {2,
         2,
         {{"Bandung", 2, "Jawa Barat", 2, 2, 70000, 50000},  // equal revenue with Banten: by name
          {"Banten", 1, "", 1, 1, 70000, 60000},
          {"Bogor", 2, "Jawa Barat", 1, 1, 30000, 23000}}},
        {3,
         3,
         {{"Banten", 1, "", 1, 1, 70000, 60000},
          {"Sukajadi", 3, "Bandung", 1, 1, 40000, 30000},
          {"Bogor", 2, "Jawa Barat", 1, 1, 30000, 23000},
          {"Coblong", 3, "Bandung", 1, 1, 30000, 20000}}},
        {0, 2, {}},
        {7, 2, {}},
    };
    // Coblong has 30 000 (C1), Sukajadi 40 000 (C2), Banten 70 000 (C3) and Bogor 30 000 (C4).
    // Jawa Barat sums C1, C2 and C4 to 100 000, with cost 20 000 + 30 000 + 23 000 = 73 000. Rows
    // go by revenue, highest first, with ties broken by name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // Levels 0 and 7 are both answered at level 2.
        auto a = GetAnalisaWilayah(s(), c.requested, "", "");
        ASSERT_TRUE(a) << a.error().msg;
        EXPECT_EQ(a->Level, c.level);
        EXPECT_EQ(a->LevelNama, "Wilayah Tingkat " + std::to_string(c.level));
        // Every level sees the same customers: 270 000 revenue, 223 000 cost, 5 sales.
        EXPECT_EQ(a->TotalTrx, 5);
        // The totals include the no-region customer C5: revenue 100 000 + 70 000 + 100 000 = 270
        // 000 and cost 73 000 + 60 000 + 90 000 = 223 000. C6's 12 000 is left out.
        EXPECT_DOUBLE_EQ(a->TotalOmzet, 270000);
        EXPECT_DOUBLE_EQ(a->TotalHPP, 223000);
        EXPECT_DOUBLE_EQ(a->TotalMargin, 47000);
        EXPECT_DOUBLE_EQ(a->MarginPct, 47000.0 / 270000 * 100);
        // C5 sits in a separate bucket with id 0, reported at the analysis level.
        ASSERT_TRUE(a->TanpaWilayah);
        EXPECT_EQ(a->TanpaWilayah->Nama, "Tidak Ditentukan");
        EXPECT_EQ(a->TanpaWilayah->WilayahID, 0);
        EXPECT_EQ(a->TanpaWilayah->Level, c.level);
        EXPECT_EQ(a->TanpaWilayah->JumlahPelanggan, 1);
        EXPECT_DOUBLE_EQ(a->TanpaWilayah->Omzet, 100000);
        if (c.rows.empty()) continue;
        ASSERT_EQ(a->Baris.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const auto& g = a->Baris[i];
            const auto& w = c.rows[i];
            SCOPED_TRACE(w.nama);
            EXPECT_EQ(g.Nama, w.nama);
            EXPECT_EQ(g.Level, w.level);
            EXPECT_EQ(g.Induk, w.induk);
            EXPECT_EQ(g.Trx, w.trx);
            EXPECT_EQ(g.JumlahPelanggan, w.pelanggan);
            EXPECT_DOUBLE_EQ(g.Omzet, w.omzet);
            EXPECT_DOUBLE_EQ(g.HPP, w.hpp);
            EXPECT_DOUBLE_EQ(g.Margin, w.omzet - w.hpp);
            EXPECT_DOUBLE_EQ(g.RataTransaksi, w.omzet / static_cast<double>(w.trx));
            // Each row's code maps back to the id the fixture recorded when it inserted that
            // region.
            EXPECT_EQ(g.WilayahID, fx->wilayah.at(g.Kode));
        }
    }

    auto none = GetAnalisaWilayah(s(), 2, "2024-01-01", "2024-12-31");
    ASSERT_TRUE(none);
    const json j = toJSON(*none);
    EXPECT_TRUE(j["baris"].is_array() && j["baris"].empty());
    // With no sales the no-region bucket is null, while baris is an empty array.
    EXPECT_TRUE(j["tanpaWilayah"].is_null());
    EXPECT_EQ(j["totalTrx"], 0);
    EXPECT_EQ(j["marginPct"], 0.0);
}

TEST_F(ReportQueries, StoreErrorsReachTheCaller) {
    // A broken table makes the required statements fail with the server's text.
    auto broken = test::openFreshStore("repbroken");
    ASSERT_TRUE(broken);
    // The held-cart count is best effort: without its table the dashboard still answers.
    test::execOrFail(*broken, "DROP TABLE hold");
    auto partial = Dashboard(*broken, "2025-03-02");
    ASSERT_TRUE(partial) << partial.error().msg;
    EXPECT_EQ(partial->HoldAktif, 0);
    EXPECT_EQ(partial->Grafik.size(), 7u);
    // The purchase list is required: without the line table (read by its item count) it fails,
    // although the totals could be read.
    test::execOrFail(*broken, "DROP TABLE pembelian_item");
    auto beli = GetLaporanPembelian(*broken, "", "");
    ASSERT_FALSE(beli);
    EXPECT_NE(beli.error().msg.find("pembelian_item"), std::string::npos) << beli.error().msg;

    // The sales figures come from the sales summaries: without one, the statements reading it fail.
    test::execOrFail(*broken, "DROP TABLE rekap_produk");
    auto d = Dashboard(*broken, "2025-03-02");
    ASSERT_FALSE(d);
    EXPECT_NE(d.error().msg.find("rekap_produk"), std::string::npos) << d.error().msg;
    auto t = GetProdukTerlaris(*broken, "", "", 10);
    ASSERT_FALSE(t);
    // The sales report does not read the products' summary: it still answers.
    EXPECT_TRUE(GetLaporanPenjualan(*broken, "", ""));
    test::execOrFail(*broken, "DROP TABLE rekap_pelanggan");
    auto w = GetAnalisaWilayah(*broken, 2, "", "");
    ASSERT_FALSE(w);
    test::execOrFail(*broken, "DROP TABLE rekap_jual");
    auto lr = GetLabaRugi(*broken, "", "");  // its cost statement is required
    ASSERT_FALSE(lr);
}

}  // namespace
}  // namespace kel
