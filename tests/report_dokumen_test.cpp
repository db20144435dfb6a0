// The report document: period texts, the four kinds built from the fixture, and pagination.
#include <gtest/gtest.h>

#include "report/dokumen.hpp"
#include "report_fixture.hpp"

namespace kel {
namespace {

// Empty ends read as open: both empty give "Semua periode", only a start gives "s.d. hari ini",
// only an end gives "S.d.", and equal ends print the single date once.
TEST(ReportDokumen, PeriodTexts) {
    struct Case {
        const char *dari, *sampai, *want;
    };
    const Case cases[] = {{"", "", "Semua periode"},
                          {"2025-01-01", "", "2025-01-01 s.d. hari ini"},
                          {"", "2025-01-31", "S.d. 2025-01-31"},
                          {"2025-01-15", "2025-01-15", "2025-01-15"},
                          {"2025-01-01", "2025-01-31", "2025-01-01 s.d. 2025-01-31"}};
    for (const auto& c : cases) EXPECT_EQ(teksPeriode(c.dari, c.sampai), c.want) << c.dari << ".." << c.sampai;
}

TEST(ReportDokumen, PrintTimeAndContactLine) {
    // Indonesian month names and the time with a full stop, as the rest of the document is written.
    const std::pair<TimePoint, const char*> printed[] = {
        {fromLocal(2025, 1, 1, 0, 0), "01 Januari 2025 00.00"},    {fromLocal(2025, 2, 28, 7, 5), "28 Februari 2025 07.05"},
        {fromLocal(2025, 3, 5, 14, 30, 12), "05 Maret 2025 14.30"}, {fromLocal(2025, 5, 9, 8, 0), "09 Mei 2025 08.00"},
        {fromLocal(2025, 8, 17, 10, 0), "17 Agustus 2025 10.00"},  {fromLocal(2024, 12, 31, 9, 5), "31 Desember 2024 09.05"},
    };
    for (const auto& [tp, want] : printed) EXPECT_EQ(teksDicetak(tp), want);
    struct Case {
        KopDok kop;
        const char* want;
    };
    // The shop name ("T") never appears in the contact line; only the non-empty address, telephone
    // and tax parts are joined by "  |  ", so one part stands alone and none gives an empty
    // string.
    const Case cases[] = {{{"T", "Jl. A", "022", "01.2"}, "Jl. A  |  Telp. 022  |  NPWP 01.2"},
                          {{"T", "", "022", ""}, "Telp. 022"},
                          {{"T", "Jl. A", "", "01.2"}, "Jl. A  |  NPWP 01.2"},
                          {{"T", "", "", ""}, ""}};
    for (const auto& c : cases) EXPECT_EQ(barisKontak(c.kop), c.want);
}

// A document with one section of n rows, with or without KPIs and a TOTAL row.
Dokumen docWith(std::vector<std::pair<size_t, bool>> sections, bool kpi) {
    Dokumen d;
    // A single KPI is enough to shrink the page budget that the pagination tests below depend on.
    if (kpi) d.KPI_ = {{"A", "1"}};
    int no = 0;
    for (auto [rows, total] : sections) {
        BagianDok b;
        b.Judul = "Bagian " + std::to_string(++no);
        // Each column is given as name, width and type; the paginated pieces return these as three
        // parallel lists (checked against Kolom, Lebar and Tipe below).
        b.Kolom = {{"Kode", 20, "teks"}, {"Nilai", 80, "rupiah"}};
        b.PakaiNomor = true;
        // The first cell is text with no number, so it shows the row's original index and lets the
        // tests follow row order across pages.
        for (size_t i = 0; i < rows; ++i) b.Baris.push_back(BarisDok{{{std::to_string(i), std::nullopt}, {"x", 1.0}}});
        // The TOTAL row is attached to the section as a whole, and only the last piece of a split
        // section keeps it.
        if (total) b.Total = std::vector<SelDok>{{"TOTAL", std::nullopt}, {"y", 2.0}};
        d.Bagian.push_back(std::move(b));
    }
    return d;
}

TEST(ReportPaginasi, HundredRowsSplitThirtyThenThirtyTwo) {
    // The expected 30/32/32/6 matches a 213 mm budget when KPIs are present: (213-16-6.2)/6.2 =
    // 30.8 gives 30 on page 1, and (213-7-6.2)/6.2 = 32.2 gives 32 on each later page, which
    // leaves 100-94 = 6 rows for the last page.
    auto pages = paginasikan(docWith({{100, true}}, true));
    ASSERT_EQ(pages.size(), 4u);
    const size_t want[] = {30, 32, 32, 6};
    size_t next = 0;
    for (size_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        // Page numbers start at 1. Every piece after the first is marked as a continuation
        // (Lanjutan) and keeps the section's title.
        EXPECT_EQ(pages[p].Nomor, static_cast<int>(p) + 1);
        ASSERT_EQ(pages[p].Bagian.size(), 1u);
        const auto& piece = pages[p].Bagian[0];
        EXPECT_EQ(piece.Baris.size(), want[p]);
        EXPECT_EQ(piece.Lanjutan, p > 0);
        EXPECT_EQ(piece.Total.has_value(), p == 3);
        EXPECT_EQ(piece.Judul, "Bagian 1");
        EXPECT_TRUE(piece.PakaiNomor);
        EXPECT_EQ(piece.Kolom, (std::vector<std::string>{"Kode", "Nilai"}));
        EXPECT_EQ(piece.Lebar, (std::vector<double>{20, 80}));
        EXPECT_EQ(piece.Tipe, (std::vector<std::string>{"teks", "rupiah"}));
        // Rows keep their order across pages.
        EXPECT_EQ(piece.Baris.front()[0].Teks, std::to_string(next));
        next += want[p];
    }
    const json j = toJSON(pages);
    // A piece without a total leaves the "total" key out of the JSON entirely rather than writing
    // null.
    EXPECT_FALSE(j[0]["bagian"][0].contains("total"));
    EXPECT_TRUE(j[3]["bagian"][0].contains("total"));
}

TEST(ReportPaginasi, PageBudgetDependsOnKPIs) {
    struct Case {
        size_t rows;
        bool total, kpi;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {100, false, false, {35, 36, 29}},  // (233-16)/6.2 = 35, then (233-7)/6.2 = 36.45
        {100, true, false, {34, 35, 31}},   // (233-16-6.2)/6.2 = 34, (233-7-6.2)/6.2 = 35.45
        {30, true, true, {30}},             // exactly the first page
        {31, true, true, {30, 1}},          // one row over
        {1, false, true, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " total=" << c.total << " kpi=" << c.kpi);
        auto pages = paginasikan(docWith({{c.rows, c.total}}, c.kpi));
        std::vector<size_t> got;
        for (const auto& p : pages)
            for (const auto& b : p.Bagian) got.push_back(b.Baris.size());
        EXPECT_EQ(got, c.pieces);
        EXPECT_EQ(pages.size(), c.pieces.size());
    }
}

TEST(ReportPaginasi, SectionThatCannotPlaceARowMovesWhole) {
    // 28 rows leave 213 - 16 - 173.6 - 5 = 18.4 mm: not enough for a title, a TOTAL and one row.
    auto pages = paginasikan(docWith({{28, false}, {3, true}}, true));
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].Bagian.size(), 1u);
    EXPECT_EQ(pages[0].Bagian[0].Baris.size(), 28u);
    ASSERT_EQ(pages[1].Bagian.size(), 1u);
    const auto& moved = pages[1].Bagian[0];
    EXPECT_EQ(moved.Judul, "Bagian 2");
    EXPECT_FALSE(moved.Lanjutan);
    EXPECT_EQ(moved.Baris.size(), 3u);
    EXPECT_TRUE(moved.Total.has_value());

    // The same second section without a TOTAL row fits below (18.4 - 16 = 2.4 < 6.2 still moves),
    // while after 27 rows (24.6 left) it starts on page 1 and continues on page 2.
    auto split = paginasikan(docWith({{27, false}, {3, false}}, true));
    ASSERT_EQ(split.size(), 2u);
    ASSERT_EQ(split[0].Bagian.size(), 2u);
    EXPECT_EQ(split[0].Bagian[1].Baris.size(), 1u);
    EXPECT_FALSE(split[0].Bagian[1].Lanjutan);
    EXPECT_EQ(split[1].Bagian[0].Baris.size(), 2u);
    EXPECT_TRUE(split[1].Bagian[0].Lanjutan);
}

TEST(ReportPaginasi, AlwaysAtLeastOnePage) {
    auto none = paginasikan(Dokumen{});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Nomor, 1);
    EXPECT_TRUE(none[0].Bagian.empty());

    // Empty sections: each takes 12 mm; a new page starts when less than 18.2 mm remain.
    auto empties = paginasikan(docWith(std::vector<std::pair<size_t, bool>>(18, {0, true}), true));
    ASSERT_EQ(empties.size(), 2u);
    EXPECT_EQ(empties[0].Bagian.size(), 17u);  // 213 - 16*12 = 21 >= 18.2, then 9 < 18.2
    EXPECT_EQ(empties[1].Bagian.size(), 1u);
    for (const auto& p : empties)
        for (const auto& b : p.Bagian) {
            // A section with no rows becomes a Kosong piece, which drops its TOTAL and its
            // numbering even though docWith set both.
            EXPECT_TRUE(b.Kosong);
            EXPECT_FALSE(b.Total.has_value());
            EXPECT_FALSE(b.PakaiNomor);
            EXPECT_FALSE(b.Lanjutan);
        }
}

class ReportDokumenDB : public ::testing::Test {
protected:
    // The fixture is built once and shared by every test in the suite. A test that changes a
    // setting must put it back, or later tests will see the change.
    static void SetUpTestSuite() {
        fx = new test::ReportFixture();
        fx->build();
    }
    static void TearDownTestSuite() {
        delete fx;
        fx = nullptr;
    }
    // If the fixture failed to build, every test fails here instead of dereferencing a null store.
    void SetUp() override { ASSERT_TRUE(fx && fx->store); }
    Store& s() { return *fx->store; }
    static test::ReportFixture* fx;
};
test::ReportFixture* ReportDokumenDB::fx = nullptr;

std::vector<std::string> texts(const std::vector<SelDok>& cells) {
    std::vector<std::string> out;
    for (const auto& c : cells) out.push_back(c.Teks);
    return out;
}
std::vector<std::string> kpiTexts(const Dokumen& d) {
    std::vector<std::string> out;
    for (const auto& k : d.KPI_) out.push_back(k.Label + "=" + k.Nilai);
    return out;
}

TEST_F(ReportDokumenDB, HeaderFromSettings) {
    // The clock is pinned so that Dicetak is predictable. The cashier name is trimmed, so "  Rina
    // " prints as "Rina".
    test::ClockGuard clk(2025, 3, 5, 14, 30, 12);
    ASSERT_TRUE(s().SetSetting("nama_toko", "Toko Maju"));
    ASSERT_TRUE(s().SetSetting("kasir", "  Rina  "));
    auto d = buildDokumen(s(), "laba-rugi", "2025-02-01", "", 0);
    ASSERT_TRUE(d) << d.error().msg;
    EXPECT_EQ(d->Periode, "2025-02-01 s.d. hari ini");
    EXPECT_EQ(d->Dicetak, "05 Maret 2025 14.30");
    EXPECT_EQ(d->DicetakOleh, "Rina");
    EXPECT_EQ(d->Kop.Nama, "Toko Maju");
    // A fresh shop prints no address, telephone or tax number of its own until they are filled in.
    EXPECT_EQ(d->Kop.Alamat, "");
    EXPECT_EQ(d->Kop.Telp, "");
    EXPECT_EQ(d->Kop.NPWP, "");
    EXPECT_EQ(barisKontak(d->Kop), "");
    ASSERT_TRUE(s().SetSetting("alamat", "Jl. Braga No. 5, Bandung"));
    ASSERT_TRUE(s().SetSetting("npwp", "02.111.222.3-444.000"));
    auto filled = buildDokumen(s(), "laba-rugi", "2025-02-01", "", 0);
    ASSERT_TRUE(filled);
    EXPECT_EQ(barisKontak(filled->Kop), "Jl. Braga No. 5, Bandung  |  NPWP 02.111.222.3-444.000");
    // Clearing these again keeps the empty-contact expectations of other tests in this shared
    // suite true.
    ASSERT_TRUE(s().SetSetting("alamat", ""));
    ASSERT_TRUE(s().SetSetting("npwp", ""));

    // A name made only of spaces falls back to "KELANTRA", and an empty cashier falls back to
    // "Sistem".
    ASSERT_TRUE(s().SetSetting("nama_toko", " "));
    ASSERT_TRUE(s().SetSetting("kasir", ""));
    auto e = buildDokumen(s(), "laba-rugi", "", "", 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Kop.Nama, "KELANTRA");
    EXPECT_EQ(e->DicetakOleh, "Sistem");
    // Restores the shop name for the tests that follow.
    ASSERT_TRUE(s().SetSetting("nama_toko", "Toko Maju"));
}

TEST_F(ReportDokumenDB, SalesReport) {
    auto d = buildDokumen(s(), "laporan-penjualan", "", "", 0);
    ASSERT_TRUE(d) << d.error().msg;
    EXPECT_EQ(d->Judul, "LAPORAN PENJUALAN");
    EXPECT_EQ(d->Subjudul, "Rekapitulasi omzet penjualan");
    // The average is 298.000 / 7 = 42.571,4, shown as Rp 42.571. Amounts use a full stop to group
    // thousands, and there are 6 active days for 7 sales.
    EXPECT_EQ(kpiTexts(*d), (std::vector<std::string>{"Total Transaksi=7", "Total Omzet=Rp 298.000",
                                                      "Rata-rata / Trx=Rp 42.571", "Hari Aktif=6"}));
    ASSERT_EQ(d->Bagian.size(), 3u);
    const auto& hari = d->Bagian[0];
    EXPECT_EQ(hari.Judul, "Omzet per Hari");
    ASSERT_EQ(hari.Baris.size(), 6u);
    // Days print as dates, not as the date-times the store reads them in.
    EXPECT_EQ(hari.Baris[0].Sel[0].Teks, "2025-01-15");
    EXPECT_EQ(hari.Baris[5].Sel[0].Teks, "2025-03-02");
    // Text cells carry no number, while money and count cells keep their raw value in Num
    // alongside the formatted text.
    EXPECT_FALSE(hari.Baris[0].Sel[0].Num);
    EXPECT_EQ(hari.Baris[0].Sel[2].Teks, "Rp 100.000");
    EXPECT_EQ(hari.Baris[0].Sel[2].Num, 100000);
    ASSERT_TRUE(hari.Total);
    EXPECT_EQ(texts(*hari.Total), (std::vector<std::string>{"TOTAL", "7", "Rp 298.000"}));
    EXPECT_EQ((*hari.Total)[1].Num, 7);
    const auto& metode = d->Bagian[1];
    EXPECT_EQ(metode.Judul, "Omzet per Metode Pembayaran");
    // The payment-method section sets its own first-column width of 50.
    EXPECT_EQ(metode.Kolom[0].Lebar, 50);
    EXPECT_EQ(texts(metode.Baris[2].Sel), (std::vector<std::string>{"TUNAI", "5", "Rp 212.000"}));
    EXPECT_EQ(texts(*metode.Total), (std::vector<std::string>{"TOTAL", "7", "Rp 298.000"}));
    EXPECT_EQ(texts(*d->Bagian[2].Total), (std::vector<std::string>{"TOTAL", "7", "Rp 298.000"}));
    // None of the three sales sections number their rows.
    for (const auto& b : d->Bagian) EXPECT_FALSE(b.PakaiNomor);
}

TEST_F(ReportDokumenDB, EmptySalesReportIsThreeEmptyPiecesOnOnePage) {
    auto d = buildDokumen(s(), "laporan-penjualan", "2024-01-01", "2024-01-31", 0);
    ASSERT_TRUE(d) << d.error().msg;
    EXPECT_EQ(kpiTexts(*d), (std::vector<std::string>{"Total Transaksi=0", "Total Omzet=Rp 0", "Rata-rata / Trx=Rp 0",
                                                      "Hari Aktif=0"}));
    // The document keeps its TOTAL rows (the spreadsheet shows them with 0) ...
    for (const auto& b : d->Bagian) {
        // In the built document, an empty sales report still has a TOTAL row in each of its three
        // sections, all showing zeros.
        ASSERT_TRUE(b.Total);
        EXPECT_EQ(texts(*b.Total), (std::vector<std::string>{"TOTAL", "0", "Rp 0"}));
    }
    // ... the pages do not.
    auto p = previewDari(*d);
    // The preview and the document agree on the page count, and previewDari also records it on the
    // document.
    EXPECT_EQ(p.TotalHalaman, 1);
    EXPECT_EQ(d->TotalHalaman, 1);
    ASSERT_EQ(p.Halaman.size(), 1u);
    ASSERT_EQ(p.Halaman[0].Bagian.size(), 3u);
    for (const auto& b : p.Halaman[0].Bagian) {
        EXPECT_TRUE(b.Kosong);
        EXPECT_FALSE(b.Total);
        EXPECT_TRUE(b.Baris.empty());
    }
    const json j = toJSON(p);
    EXPECT_FALSE(j["halaman"][0]["bagian"][0].contains("total"));
    EXPECT_FALSE(j.contains("subjudul"));
    EXPECT_FALSE(j.contains("dicetak"));
}

TEST_F(ReportDokumenDB, BestSellers) {
    auto d = buildDokumen(s(), "terlaris", "", "", 0);
    ASSERT_TRUE(d) << d.error().msg;
    EXPECT_EQ(d->Judul, "LAPORAN PRODUK TERLARIS");
    // Margins 10, 28.57, 11.76, 20, 37.5, 25 and 100 percent average 33.26.
    EXPECT_EQ(kpiTexts(*d), (std::vector<std::string>{"Jumlah Produk=7", "Total Qty Terjual=23", "Total Omzet=Rp 296.000",
                                                      "Rata-rata Margin=33,3%"}));
    ASSERT_EQ(d->Bagian.size(), 1u);
    const auto& b = d->Bagian[0];
    EXPECT_TRUE(b.PakaiNomor);
    ASSERT_EQ(b.Baris.size(), 7u);
    // Rows are ordered with P07 first, at 10 sold for Rp 100.000. Its last cell is Rp 10.000, with
    // a raw Num of 10000.
    EXPECT_EQ(texts(b.Baris[0].Sel), (std::vector<std::string>{"P07", "Susu Kental", "10", "Rp 100.000", "Rp 10.000"}));
    EXPECT_FALSE(b.Baris[0].Sel[0].Num);
    EXPECT_EQ(b.Baris[0].Sel[4].Num, 10000);
    ASSERT_TRUE(b.Total);
    // The second TOTAL cell is the text "7 produk" with no number, and the last column is left
    // blank.
    EXPECT_EQ(texts(*b.Total), (std::vector<std::string>{"TOTAL", "7 produk", "23", "Rp 296.000", ""}));
    EXPECT_FALSE((*b.Total)[1].Num);
    EXPECT_FALSE((*b.Total)[4].Num);

    auto none = buildDokumen(s(), "terlaris", "2024-01-01", "2024-01-02", 0);
    ASSERT_TRUE(none);
    // With no products the average margin shows "0%" rather than failing on a division by zero.
    EXPECT_EQ(kpiTexts(*none), (std::vector<std::string>{"Jumlah Produk=0", "Total Qty Terjual=0", "Total Omzet=Rp 0",
                                                         "Rata-rata Margin=0%"}));
    // Unlike the sales report, an empty best-seller section has no TOTAL row at all.
    EXPECT_FALSE(none->Bagian[0].Total);
    EXPECT_FALSE(toJSON(*none)["bagian"][0].contains("total"));
}

TEST_F(ReportDokumenDB, GrossProfit) {
    auto d = buildDokumen(s(), "laba-rugi", "", "", 0);
    ASSERT_TRUE(d) << d.error().msg;
    // The fixture's sales carry no PPN and have no returns: the net sales are the gross.
    EXPECT_EQ(kpiTexts(*d), (std::vector<std::string>{"Penjualan Bersih=Rp 298.000", "Harga Pokok (HPP)=Rp 242.000",
                                                      "Laba Kotor=Rp 56.000", "Margin=18,8%"}));
    const auto& b = d->Bagian[0];
    EXPECT_EQ(b.Judul, "Rincian Laba Rugi");
    ASSERT_EQ(b.Baris.size(), 7u);
    EXPECT_EQ(texts(b.Baris[0].Sel), (std::vector<std::string>{"Penjualan Kotor", "Rp 298.000", "termasuk PPN"}));
    // The cost is shown as a deduction: Rp -242.000, with Num set to -242000. The gross profit is
    // then 298.000 - 242.000 = 56.000.
    EXPECT_EQ(texts(b.Baris[4].Sel), (std::vector<std::string>{"Harga Pokok Penjualan (HPP)", "Rp -242.000", ""}));
    EXPECT_EQ(b.Baris[4].Sel[1].Num, -242000);
    EXPECT_EQ(texts(b.Baris[6].Sel), (std::vector<std::string>{"Laba Kotor", "Rp 56.000", ""}));
    // The margin is 56.000 / 298.000 = 18,79 %, printed with a decimal comma as "18,8%". The Num
    // keeps the unrounded value.
    EXPECT_EQ(texts(*b.Total), (std::vector<std::string>{"MARGIN", "18,8%", ""}));
    ASSERT_TRUE((*b.Total)[1].Num);
    EXPECT_NEAR(*(*b.Total)[1].Num, 56000.0 / 298000 * 100, 1e-9);
}

TEST_F(ReportDokumenDB, RegionalReport) {
    // The last argument is the region level; level 2 is reflected in both the subtitle and the
    // section title.
    auto d = buildDokumen(s(), "wilayah", "", "", 2);
    ASSERT_TRUE(d) << d.error().msg;
    EXPECT_EQ(d->Judul, "ANALISA PENJUALAN PER WILAYAH");
    EXPECT_EQ(d->Subjudul, "Rekap omzet dan margin per wilayah tingkat 2");
    // The margin is 47.000 / 270.000 = 17,41 %, shown as 17,4%. The KPI counts 3 regions even
    // though the section has 4 rows, the last of which is "Tidak Ditentukan".
    EXPECT_EQ(kpiTexts(*d), (std::vector<std::string>{"Total Omzet=Rp 270.000", "Total Margin=Rp 47.000", "Margin=17,4%",
                                                      "Jumlah Wilayah=3"}));
    const auto& b = d->Bagian[0];
    EXPECT_EQ(b.Judul, "Rekap per Wilayah Tingkat 2");
    EXPECT_TRUE(b.PakaiNomor);
    ASSERT_EQ(b.Baris.size(), 4u);
    // Bandung's margin is 20.000 / 70.000 = 28,57 %, shown as "28,6%". In the next check, 10.000 /
    // 100.000 prints as "10%" without a trailing ",0".
    EXPECT_EQ(texts(b.Baris[0].Sel),
              (std::vector<std::string>{"Bandung", "Jawa Barat", "2", "2", "Rp 70.000", "Rp 20.000", "28,6%"}));
    EXPECT_EQ(texts(b.Baris[3].Sel),
              (std::vector<std::string>{"Tidak Ditentukan", "", "1", "1", "Rp 100.000", "Rp 10.000", "10%"}));
    EXPECT_EQ(texts(*b.Total), (std::vector<std::string>{"TOTAL", "", "5", "", "Rp 270.000", "Rp 47.000", "17,4%"}));
    // The fourth TOTAL column is blank and carries no number.
    EXPECT_FALSE((*b.Total)[3].Num);

    // Level 0 yields the level 2 report.
    auto l0 = buildDokumen(s(), "wilayah", "", "", 0);
    ASSERT_TRUE(l0);
    EXPECT_EQ(l0->Bagian[0].Judul, "Rekap per Wilayah Tingkat 2");
}

TEST_F(ReportDokumenDB, UnknownKindIsRefused) {
    // Kind names must match exactly: a capitalised "Terlaris" is refused just like an unknown or
    // empty kind, and the error message quotes the kind as it was given.
    for (const char* jenis : {"stok", "Terlaris", ""}) {
        auto d = buildDokumen(s(), jenis, "", "", 0);
        ASSERT_FALSE(d) << jenis;
        EXPECT_EQ(d.error().msg, std::string("jenis laporan tidak dikenal: \"") + jenis + "\"");
    }
}

}  // namespace
}  // namespace kel
