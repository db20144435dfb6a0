// Price levels, level prices, customer levels, promotions and the point rule against the real
// database.
#include <functional>

#include "master_fixture.hpp"
#include "store/pricing.hpp"

namespace kel {
namespace {

using test::MasterDB;

class Pricing : public MasterDB {};

TEST_F(Pricing, ResolvePriceWithAndWithoutLevelPrice) {
    // 001234 sells at 3500 normally.
    ASSERT_TRUE(SetHargaLevel(*store, "001234", "GROSIR", 12000));
    struct Case {
        std::string produk, level;
        double want;
    };
    // Runs every case and labels each failure with the stage, so it is clear which step of the
    // test broke the price.
    auto check = [&](const std::vector<Case>& cases, const std::string& stage) {
        for (const auto& c : cases) {
            auto r = ResolvePrice(*store, c.produk, c.level);
            ASSERT_TRUE(r) << stage << ": " << r.error().msg;
            EXPECT_EQ(*r, c.want) << stage << ": " << c.produk << " @ '" << c.level << "'";
        }
    };
    // 001235 answers 4000 at GROSIR, its own normal price, because the level price was set only
    // for 001234.
    check({{"001234", "GROSIR", 12000},
           {"001234", "grosir", 12000},  // codes ignore letter case
           {"001234", "ECERAN", 3500},
           {"001234", "", 3500},
           {"001234", "TIDAK-ADA", 3500},
           {"001235", "GROSIR", 4000},
           {"999999", "GROSIR", 0},  // unknown product: 0 and no error
           {"", "", 0}},
          "set");

    // Deactivating the level or the product does not change the answer.
    ASSERT_TRUE(DeleteLevelHarga(*store, "GROSIR"));
    // The product is deactivated by SQL directly, because the rule under test is that ResolvePrice
    // ignores the aktif flag.
    exec("UPDATE produk SET aktif = 0 WHERE kode = '001234'");
    check({{"001234", "GROSIR", 12000}}, "deactivated");

    // Deleting the level price removes its row outright, so the answer falls back to the normal
    // price and the table is empty.
    ASSERT_TRUE(DeleteHargaLevel(*store, "001234", "GROSIR"));
    check({{"001234", "GROSIR", 3500}}, "deleted");
    EXPECT_EQ(count("SELECT COUNT(*) FROM harga_level"), 0);
}

// The scan's lookup answers the product as FindExact finds it, with its price at the level as
// ResolvePrice gives it.
TEST_F(Pricing, FindExactPricedCarriesTheLevelPrice) {
    ASSERT_TRUE(SetHargaLevel(*store, "001234", "GROSIR", 12000));
    struct Case {
        std::string text, level;
        std::optional<std::string> kode;
        double harga;
    };
    const Case cases[] = {
        {"001234", "GROSIR", "001234", 12000},
        {" 8998866200011 ", "grosir", "001234", 12000},  // a barcode with blanks; codes ignore letter case
        {"001234", "ECERAN", "001234", 3500},           // no price at the level: the normal price
        {"001234", "", "001234", 3500},
        {"001234", "TIDAK-ADA", "001234", 3500},
        {"001235", "GROSIR", "001235", 4000},
        {"999999", "GROSIR", std::nullopt, 0},
        {"", "GROSIR", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // The outer result fails only on a store error. The inner optional is empty when nothing
        // is found, including for an empty text.
        auto r = FindExactPriced(*store, c.text, c.level);
        ASSERT_TRUE(r) << r.error().msg;
        ASSERT_EQ(r->has_value(), c.kode.has_value()) << "'" << c.text << "'";
        if (!c.kode) continue;
        EXPECT_EQ((*r)->Kode, *c.kode);
        EXPECT_EQ((*r)->HargaLevel, c.harga) << c.text << " @ '" << c.level << "'";
        auto plain = FindExact(*store, c.text);
        ASSERT_TRUE(plain && *plain);
        // The cast compares only the Product part of the result, so the priced lookup must carry
        // exactly the fields FindExact gives. HargaLevel is the only extra.
        EXPECT_EQ(toJSON(static_cast<const Product&>(**r)), toJSON(**plain)) << "'" << c.text << "'";
    }
    // An inactive product is not found, whatever its prices.
    exec("UPDATE produk SET aktif = 0 WHERE kode = '001234'");
    // Unlike ResolvePrice, which still answered for the deactivated product above, the scan's
    // lookup does not find an inactive product.
    auto gone = FindExactPriced(*store, "001234", "GROSIR");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->has_value());
}

TEST_F(Pricing, SetHargaLevelReplacesAndIgnoresUnknownLevel) {
    ASSERT_TRUE(SetHargaLevel(*store, "001236", "GOLD", 3000));
    ASSERT_TRUE(SetHargaLevel(*store, "001236", "GOLD", 2900));
    ASSERT_TRUE(SetHargaLevel(*store, "001236", "ECERAN", 3400));
    ASSERT_TRUE(SetHargaLevel(*store, "001236", "TIDAK-ADA", 1));  // nothing written, no error
    EXPECT_EQ(count("SELECT COUNT(*) FROM harga_level WHERE produk_kode = '001236'"), 2);

    // The level exists but the product does not, so the foreign key refuses the row with error
    // 1452. That error is answered with its own message.
    auto bad = SetHargaLevel(*store, "BUKAN-PRODUK", "GOLD", 1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, 1452u) << bad.error().msg;  // the reference to produk refuses it
    EXPECT_EQ(bad.error().msg, "Kode produk tidak ada di data produk");

    // In the levels' display order, a deactivated level included.
    ASSERT_TRUE(DeleteLevelHarga(*store, "GOLD"));
    // ECERAN is listed before GOLD in the levels' display order. GOLD is still listed although it
    // was deactivated just above.
    auto l = ListHargaLevel(*store, "001236");
    ASSERT_TRUE(l);
    ASSERT_EQ(l->size(), 2u);
    EXPECT_EQ((*l)[0].LevelKode, "ECERAN");
    EXPECT_EQ((*l)[0].LevelNama, "Eceran");
    EXPECT_EQ((*l)[0].Harga, 3400);
    EXPECT_EQ((*l)[1].LevelKode, "GOLD");
    EXPECT_EQ((*l)[1].Harga, 2900);
    EXPECT_EQ((*l)[1].Produk, "001236");
    EXPECT_GT((*l)[1].ID, 0);
    // The price is written to JSON as a double, so 2900 appears as 2900.0.
    EXPECT_EQ(toJSON((*l)[1]).dump(), fmt::format(R"({{"id":{},"produkKode":"001236","levelKode":"GOLD",)"
                                                  R"("levelNama":"Gold","harga":2900.0}})",
                                                  (*l)[1].ID));
    auto none = ListHargaLevel(*store, "001237");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(Pricing, PriceLevelsUpsertAndDeactivate) {
    const int64_t grosirID = count("SELECT id FROM level_harga WHERE kode = 'GROSIR'");
    ASSERT_TRUE(SaveLevelHarga(*store, LevelHarga{999, "grosir", "Grosir Besar", 0, 2}));
    ASSERT_TRUE(SaveLevelHarga(*store, LevelHarga{0, "AGEN", "Agen", 0, 1}));
    auto l = ListLevelHarga(*store);
    ASSERT_TRUE(l);
    std::vector<std::string> order;
    for (const auto& x : *l) order.push_back(x.Kode);
    EXPECT_EQ(order, (std::vector<std::string>{"AGEN", "GROSIR", "ECERAN", "GOLD"}));  // by urutan, then code
    EXPECT_EQ((*l)[1].ID, grosirID);  // the id of the existing level is kept, the record's ignored
    EXPECT_EQ((*l)[1].Nama, "Grosir Besar");
    EXPECT_EQ((*l)[1].Aktif, 0);      // aktif 2 is stored as 0
    EXPECT_EQ((*l)[0].Aktif, 1);
    ASSERT_TRUE(DeleteLevelHarga(*store, "AGEN"));
    ASSERT_TRUE(DeleteLevelHarga(*store, "TIDAK-ADA"));
    // Deleting a price level only sets its aktif to 0; the row stays.
    EXPECT_EQ(count("SELECT aktif FROM level_harga WHERE kode = 'AGEN'"), 0);
}

TEST_F(Pricing, CustomerLevels) {
    // The id of the GOLD price level is used as the price level of two of the cases.
    const int64_t gold = count("SELECT id FROM level_harga WHERE kode = 'GOLD'");
    struct Case {
        std::string kode;
        double mult;
        int aktif;
        std::optional<int64_t> harga;
        double wantMult;
        int wantAktif;
    };
    // A multiplier of 0 is stored as 1, while a negative one is kept as given. An aktif of 2 is
    // stored as 0.
    const Case cases[] = {
        {"L0", 0, 1, std::nullopt, 1, 1},
        {"L1", 0.5, 1, gold, 0.5, 1},
        {"L2", -2, 2, std::nullopt, -2, 0},
        {"L3", 3, 0, gold, 3, 0},
    };
    for (const auto& c : cases) {
        LevelPelanggan l;
        l.ID = 777;
        l.Kode = c.kode;
        l.Nama = "Level " + c.kode;
        l.MinPoin = 250;
        l.DiskonPersen = 2.5;
        l.PoinMultiplier = c.mult;
        l.HargaLevelID = c.harga;
        l.Urutan = 10;
        l.Aktif = c.aktif;
        ASSERT_TRUE(SaveLevelPelanggan(*store, l)) << c.kode;
    }
    auto list = ListLevelPelanggan(*store);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 7u);  // three first-run levels, then ours (urutan 10) by code
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& got = (*list)[3 + i];
        const auto& c = cases[i];
        EXPECT_EQ(got.Kode, c.kode);
        EXPECT_EQ(got.PoinMultiplier, c.wantMult) << c.kode;
        EXPECT_EQ(got.Aktif, c.wantAktif) << c.kode;
        EXPECT_EQ(got.HargaLevelID, c.harga) << c.kode;
        EXPECT_EQ(got.MinPoin, 250);
        EXPECT_EQ(got.DiskonPersen, 2.5);
        // The record's ID of 777 is ignored and each level gets an id of its own.
        EXPECT_NE(got.ID, 777);
    }
    // A level with no price level writes hargaLevelId as JSON null, not as 0.
    EXPECT_TRUE(toJSON((*list)[3])["hargaLevelId"].is_null());
    EXPECT_EQ(toJSON((*list)[4])["hargaLevelId"], gold);

    // Upsert by code keeps the id; a null price level clears it.
    const int64_t id = (*list)[4].ID;
    LevelPelanggan again = (*list)[4];
    // The lower-case code updates L1, and the cleared price level becomes NULL in the table.
    again.Kode = "l1";
    again.HargaLevelID = std::nullopt;
    again.DiskonPersen = 7;
    ASSERT_TRUE(SaveLevelPelanggan(*store, again));
    EXPECT_EQ(count("SELECT COUNT(*) FROM level_pelanggan WHERE kode = 'L1' AND id = ? AND harga_level_id IS NULL "
                    "AND diskon_persen = 7",
                    {id}),
              1);

    // A price level id that names nothing is refused by the database.
    LevelPelanggan bad;
    bad.Kode = "BAD";
    bad.Nama = "Salah";
    // No price level has this id, so the foreign key answers 1452. Unlike SetHargaLevel, no
    // message is checked here.
    bad.HargaLevelID = 987654;
    auto r = SaveLevelPelanggan(*store, bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, 1452u) << r.error().msg;

    ASSERT_TRUE(DeleteLevelPelanggan(*store, "L1"));
    ASSERT_TRUE(DeleteLevelPelanggan(*store, "TIDAK-ADA"));
    // Deleting deactivates the customer level, and an unknown code is no error.
    EXPECT_EQ(count("SELECT aktif FROM level_pelanggan WHERE kode = 'L1'"), 0);
}

// Builds a 10 percent promotion with the given scope, window and aktif flag.
Promosi promo(std::string kode, std::string scope, std::string dari, std::string sampai, int aktif = 1) {
    Promosi p;
    p.Kode = std::move(kode);
    p.Nama = "Promo " + p.Kode;
    p.Tipe = "PERSEN";
    p.Nilai = 10;
    p.Scope = std::move(scope);
    p.Dari = std::move(dari);
    p.Sampai = std::move(sampai);
    p.Aktif = aktif;
    return p;
}

TEST_F(Pricing, PromotionScopeNullsAndWindow) {
    struct Case {
        Promosi in;
        std::string wantScope, wantDari, wantSampai;
        int wantAktif;
    };
    // An empty or blank scope becomes TOTAL, while " PRODUK " is kept with its blanks. A start
    // given as a date alone gains 00:00:00. An aktif of 3 is stored as 0.
    std::vector<Case> cases = {
        {promo("P1", "", "2025-01-01", "", 1), "TOTAL", "2025-01-01 00:00:00", "", 1},
        {promo("P2", "   ", "", "  ", 3), "TOTAL", "", "", 0},
        {promo("P3", " PRODUK ", "2025-03-01 08:30:00", "2025-03-31 21:00:00", 1), " PRODUK ", "2025-03-01 08:30:00",
         "2025-03-31 21:00:00", 1},
    };
    cases[2].in.ProdukKode = "001234";
    // A category of one blank is stored as NULL and listed as empty.
    cases[2].in.Kategori = " ";
    cases[2].in.LevelID = 2;
    cases[2].in.MinTotal = 50000;
    cases[2].in.MinQty = 3;
    for (const auto& c : cases) ASSERT_TRUE(SavePromosi(*store, c.in)) << c.in.Kode;

    auto list = ListPromosi(*store);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& got = (*list)[i];
        EXPECT_EQ(got.Kode, cases[i].in.Kode);  // oldest first
        EXPECT_EQ(got.Scope, cases[i].wantScope) << got.Kode;
        EXPECT_EQ(got.Dari, cases[i].wantDari) << got.Kode;
        EXPECT_EQ(got.Sampai, cases[i].wantSampai) << got.Kode;
        EXPECT_EQ(got.Aktif, cases[i].wantAktif) << got.Kode;
    }
    // Blank texts are NULL in the table and empty in the listing; the level stays null unless given.
    EXPECT_EQ(count("SELECT COUNT(*) FROM promosi WHERE kode = 'P2' AND dari IS NULL AND sampai IS NULL "
                    "AND produk_kode IS NULL AND kategori IS NULL AND level_id IS NULL"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM promosi WHERE kode = 'P3' AND kategori IS NULL"), 1);
    const auto& p3 = (*list)[2];
    EXPECT_EQ(p3.ProdukKode, "001234");
    EXPECT_EQ(p3.Kategori, "");
    EXPECT_EQ(p3.LevelID, 2);
    EXPECT_EQ(p3.MinTotal, 50000);
    EXPECT_EQ(p3.MinQty, 3);
    EXPECT_TRUE(toJSON((*list)[0])["levelId"].is_null());
    EXPECT_EQ(toJSON((*list)[0]).dump(),
              fmt::format(R"({{"id":{},"kode":"P1","nama":"Promo P1","tipe":"PERSEN","nilai":10.0,"scope":"TOTAL",)"
                          R"("produkKode":"","kategori":"","minTotal":0.0,"minQty":0.0,"levelId":null,)"
                          R"("dari":"2025-01-01 00:00:00","sampai":"","aktif":1}})",
                          (*list)[0].ID));

    // A window end the database cannot read is refused and nothing is written.
    auto bad = SavePromosi(*store, promo("P4", "", "besok pagi", ""));
    ASSERT_FALSE(bad);
    // The refusal's message contains the text that could not be read as a time.
    EXPECT_NE(bad.error().msg.find("besok pagi"), std::string::npos) << bad.error().msg;
    EXPECT_EQ(count("SELECT COUNT(*) FROM promosi WHERE kode = 'P4'"), 0);
}

// A promotion no shop runs is refused with the words the promotion form shows, and nothing of it
// is written; the edges of each rule are allowed.
TEST_F(Pricing, PromotionsAreCheckedBeforeSaving) {
    struct Case {
        const char* name;
        std::function<void(Promosi&)> change;  // of a 10 % promotion on the whole sale
        std::string wantErr;                   // empty: saved
    };
    // Each change is made to the base 10 percent promotion. The refused cases sit just past each
    // limit and the saved cases sit on it.
    const std::vector<Case> cases = {
        {"250 %", [](Promosi& p) { p.Nilai = 250; }, "diskon persen tidak boleh lebih dari 100%"},
        {"1e9 %", [](Promosi& p) { p.Nilai = 1e9; }, "diskon persen tidak boleh lebih dari 100%"},
        {"−50 %", [](Promosi& p) { p.Nilai = -50; }, "nilai promosi tidak boleh negatif"},
        {"a negative amount", [](Promosi& p) { p.Tipe = "NOMINAL"; p.Nilai = -1; }, "nilai promosi tidak boleh negatif"},
        {"a negative minimum total", [](Promosi& p) { p.MinTotal = -1; }, "minimal belanja tidak boleh negatif"},
        {"a start after its end", [](Promosi& p) {
             p.Dari = "2025-03-02";
             p.Sampai = "2025-03-01 23:59:59";
         }, "akhir berlaku tidak boleh sebelum mulai berlaku"},
        {"a start after its end, as the form writes them", [](Promosi& p) {
             // The form writes the start and end with a T between date and time, and those texts
             // are compared as times too.
             p.Dari = "2025-03-02T08:00";
             p.Sampai = "2025-03-02T07:59";
         }, "akhir berlaku tidak boleh sebelum mulai berlaku"},
        {"100 %", [](Promosi& p) { p.Nilai = 100; }, ""},
        {"a rupiah amount above 100", [](Promosi& p) { p.Tipe = "NOMINAL"; p.Nilai = 1e9; }, ""},
        {"a start at its end", [](Promosi& p) { p.Dari = p.Sampai = "2025-03-02 08:00:00"; }, ""},
        {"a start only, a minimum of 0", [](Promosi& p) { p.Dari = "2025-03-02"; }, ""},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own code (CEK1, CEK2, ...), so the row count below is that case's
        // alone.
        Promosi p = promo(fmt::format("CEK{}", ++i), "", "", "");
        c.change(p);
        auto r = SavePromosi(*store, p);
        // The count is checked for refused and accepted cases alike, so a refusal must leave no
        // row and an accepted case exactly one.
        EXPECT_EQ(count("SELECT COUNT(*) FROM promosi WHERE kode = ?", {p.Kode}), c.wantErr.empty() ? 1 : 0);
        if (c.wantErr.empty()) {
            EXPECT_TRUE(r) << r.error().msg;
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, c.wantErr);
    }
}

TEST_F(Pricing, PromotionUpsertKeepsIdAndCreatedAt) {
    {
        test::ClockGuard clk(2025, 4, 1, 9, 0, 0);
        ASSERT_TRUE(SavePromosi(*store, promo("HEMAT", "TOTAL", "", "")));
    }
    const int64_t id = count("SELECT id FROM promosi WHERE kode = 'HEMAT'");
    test::ClockGuard clk(2025, 5, 2, 10, 0, 0);
    // The lower-case code updates HEMAT and the ID of 4242 is ignored. The id and created_at
    // asserted below stay those of the first save.
    auto p = promo("hemat", "PRODUK", "2025-05-01", "2025-05-31 23:59:59", 1);
    p.ID = 4242;
    p.Tipe = "NOMINAL";
    p.Nilai = 2500;
    ASSERT_TRUE(SavePromosi(*store, p));
    auto list = ListPromosi(*store);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].ID, id);
    EXPECT_EQ((*list)[0].Kode, "HEMAT");
    EXPECT_EQ((*list)[0].Tipe, "NOMINAL");
    EXPECT_EQ((*list)[0].Nilai, 2500);
    EXPECT_EQ((*list)[0].Scope, "PRODUK");
    EXPECT_EQ((*list)[0].Sampai, "2025-05-31 23:59:59");
    auto t = sql().queryRow("SELECT DATE_FORMAT(created_at,'%Y-%m-%d %H:%i:%s') FROM promosi WHERE id = ?", {id});
    ASSERT_TRUE(t && *t);
    EXPECT_EQ((*t)->str(0), "2025-04-01 09:00:00");

    ASSERT_TRUE(DeletePromosi(*store, "HEMAT"));
    ASSERT_TRUE(DeletePromosi(*store, "TIDAK-ADA"));
    list = ListPromosi(*store);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);  // switched off, still listed
    EXPECT_EQ((*list)[0].Aktif, 0);
    // Saving with aktif 1 switches the promotion back on. A customer's save, by contrast, leaves
    // its active flag as it is.
    p.Aktif = 1;
    ASSERT_TRUE(SavePromosi(*store, p));
    EXPECT_EQ(count("SELECT aktif FROM promosi WHERE kode = 'HEMAT'"), 1);
}

TEST_F(Pricing, PointRule) {
    // The rule read before any change has 10000 rupiah per point and 100 as its second value.
    auto g = GetAturanPoin(*store);
    ASSERT_TRUE(g);
    EXPECT_GT(g->ID, 0);
    EXPECT_EQ(g->RupiahPerPoin, 10000);
    EXPECT_EQ(g->PoinPerRupiah, 100);
    EXPECT_EQ(g->Aktif, 1);
    const int64_t first = g->ID;

    // Only the first row is written, and its aktif stays as it is.
    exec("UPDATE aturan_poin SET aktif = 0");
    // A second active row is added to show that only the first row is read and written.
    exec("INSERT INTO aturan_poin (rupiah_per_poin, poin_per_rupiah, aktif) VALUES (1, 1, 1)");
    struct Case {
        double rpp, ppr, wantRpp, wantPpr;
    };
    // A value of zero or below is stored as the default: 10000 for rupiah per point, 100 for the
    // other. A positive fraction such as 0.5 or 2500.5 is kept.
    const Case cases[] = {{5000, 50, 5000, 50}, {0, -5, 10000, 100}, {-1, 0.5, 10000, 0.5}, {2500.5, 0, 2500.5, 100}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SetAturanPoin(*store, c.rpp, c.ppr));
        g = GetAturanPoin(*store);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->ID, first);
        EXPECT_EQ(g->RupiahPerPoin, c.wantRpp) << c.rpp;
        EXPECT_EQ(g->PoinPerRupiah, c.wantPpr) << c.ppr;
        // The first row was set inactive above and setting the rule does not touch aktif, so it
        // stays 0.
        EXPECT_EQ(g->Aktif, 0);
    }
    // The added second row keeps its values through all four sets.
    EXPECT_EQ(count("SELECT COUNT(*) FROM aturan_poin WHERE rupiah_per_poin = 1 AND poin_per_rupiah = 1"), 1);

    // An empty table reads as the defaults with id 0, and setting writes nothing.
    exec("DELETE FROM aturan_poin");
    g = GetAturanPoin(*store);
    ASSERT_TRUE(g);
    // With no row, the read answers the defaults with id 0 and aktif 1, without inserting
    // anything.
    EXPECT_EQ(toJSON(*g).dump(), R"({"id":0,"rupiahPerPoin":10000.0,"poinPerRupiah":100.0,"aktif":1})");
    ASSERT_TRUE(SetAturanPoin(*store, 5000, 50));
    // Setting the rule only updates an existing row, so with an empty table it writes nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM aturan_poin"), 0);
}

}  // namespace
}  // namespace kel
