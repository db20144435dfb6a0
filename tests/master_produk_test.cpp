// Products and categories against the real database: search/find/list semantics, saving with
// categories, upserts, deactivation, and the operations as the page calls them.
#include <algorithm>
#include <optional>

#include "common/clock.hpp"
#include "master_fixture.hpp"
#include "schema/ringkasan.hpp"

namespace kel {
namespace {

using test::MasterDB;

ProductRow prod(std::string kode, std::string nama, std::string barcode = "", int aktif = 1, std::string kat = "") {
    ProductRow p;
    p.Kode = std::move(kode);
    p.Nama = std::move(nama);
    p.Barcode = std::move(barcode);
    p.Aktif = aktif;
    p.Kategori = std::move(kat);
    p.Satuan = "Pcs";
    p.HargaBeli = 1000;
    p.HargaJual = 1500;
    p.Stok = 10;
    p.StokMin = 2;
    return p;
}

template <class T>
std::vector<std::string> kodes(const std::vector<T>& v) {
    std::vector<std::string> out;
    for (const auto& x : v) out.push_back(x.Kode);
    return out;
}

class Produk : public MasterDB {
protected:
    // A small catalogue instead of the sample one, so each case names every product it expects.
    void catalogue() {
        exec("DELETE FROM produk");
        for (const auto& p : {prod("K1", "Kopi Susu"), prod("KOPI-02", "Gula Aren"), prod("B1", "Teh Manis", "KoPi"),
                              prod("B2", "Roti Bakar", "xKoPix"), prod("K3", "Kopi Hitam", "", 0),
                              prod("P50", "Sabun 50% Hemat"), prod("U_1", "Air Putih")})
            ASSERT_TRUE(SaveProduct(*store, p));
    }
};

TEST_F(Produk, SearchMatchesCodeNameAnywhereAndBarcodeWhole) {
    catalogue();
    struct Case {
        std::string query;
        std::vector<std::string> want;  // codes, in name order
    };
    const Case cases[] = {
        {"  KoPi  ", {"KOPI-02", "K1", "B1"}},  // Gula Aren (code), Kopi Susu (name), Teh Manis (barcode)
        {"kopi", {"KOPI-02", "K1", "B1"}},
        {"KOPI", {"KOPI-02", "K1", "B1"}},
        {"kopix", {}},                             // a barcode matches only as a whole
        {"XKOPIX", {"B2"}},
        {"hitam", {}},                             // inactive products never
        {"50%", {"P50"}},
        {"%", {"U_1", "KOPI-02", "K1", "B2", "P50", "B1"}},  // a typed "%" is a wildcard
        {"p_0", {"P50"}},                          // "_" stands for any one character
        {"u_1", {"U_1"}},
        {"tidak ada", {}},
    };
    for (const auto& c : cases) {
        auto r = SearchProducts(*store, c.query);
        ASSERT_TRUE(r) << r.error().msg;
        EXPECT_EQ(kodes(*r), c.want) << "query '" << c.query << "'";
    }
}

TEST_F(Produk, EmptySearchListsEveryActiveProductByName) {
    auto all = Products(*store);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 22u);
    EXPECT_TRUE(std::is_sorted(all->begin(), all->end(), [](auto& a, auto& b) { return a.Nama < b.Nama; }));
    ASSERT_TRUE(DeleteProduct(*store, "001240"));
    auto after = Products(*store);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size(), 21u);
    for (const std::string q : {"", "   ", "\t \n"}) {
        auto r = SearchProducts(*store, q);
        ASSERT_TRUE(r);
        EXPECT_EQ(kodes(*r), kodes(*after)) << "query '" << q << "'";
    }
    const auto& first = after->front();
    EXPECT_EQ(first.Kode, "001254");
    EXPECT_EQ(first.Nama, "Air Mineral 1,5 L");
    EXPECT_EQ(first.Harga, 6000);
    EXPECT_EQ(first.Satuan, "Botol");
    EXPECT_EQ(first.Barcode, "8998866200211");
    EXPECT_EQ(first.Stok, 64);
}

TEST_F(Produk, SearchStopsAt200AndListUsesCallersLimit) {
    exec("DELETE FROM produk");
    // 205 active matching products, names zero-padded so name order is number order, and one
    // inactive product that would sort first.
    for (int i = 0; i < 205; ++i)
        exec("INSERT INTO produk (kode, barcode, nama, created_at, updated_at) VALUES (?,?,?,NOW(),NOW())",
             {fmt::format("M{:03}", i), fmt::format("BC{:03}", i), fmt::format("Mie {:03}", i)});
    exec("INSERT INTO produk (kode, nama, aktif, created_at, updated_at) VALUES ('M999','Mie 000 lama',0,NOW(),NOW())");
    // Rows written around the program reach the search keys through a rebuild.
    ASSERT_TRUE(bangunUlangRingkasan(*store));

    auto s = SearchProducts(*store, "mie");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->size(), 200u);
    EXPECT_EQ(s->front().Kode, "M000");
    EXPECT_EQ(s->back().Kode, "M199");

    auto all = Products(*store);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 205u);  // the plain listing has no bound

    struct Case {
        std::string query;
        int limit;
        size_t want;
    };
    const Case cases[] = {{"", 0, 200}, {"", -3, 200}, {"mie", 0, 200}, {"", 5, 5}, {"", 1000, 206}, {"BC20", 200, 5}};
    for (const auto& c : cases) {
        auto r = ListProductRows(*store, c.query, c.limit);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->size(), c.want) << "'" << c.query << "' limit " << c.limit;
    }
    // The back office lists inactive products too, with aktif 0, in name order.
    auto r = ListProductRows(*store, "lama", 200);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].Kode, "M999");
    EXPECT_EQ((*r)[0].Aktif, 0);
    auto first = ListProductRows(*store, "", 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(kodes(*first), (std::vector<std::string>{"M000", "M999"}));
}

TEST_F(Produk, FindExactByCodeOrBarcode) {
    catalogue();
    struct Case {
        std::string text;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"K1", "K1"},
        {"k1", "K1"},           // codes ignore letter case
        {"  KoPi \t", "B1"},    // a barcode with blanks around it
        {"kopi", "B1"},
        {"K3", std::nullopt},   // inactive
        {"K", std::nullopt},    // no partial match
        {"", std::nullopt},     // not the first product without a barcode
        {"   ", std::nullopt},
        {"%", std::nullopt},    // no pattern matching
    };
    for (const auto& c : cases) {
        auto r = FindExact(*store, c.text);
        ASSERT_TRUE(r) << r.error().msg;
        if (c.want) {
            ASSERT_TRUE(r->has_value()) << "'" << c.text << "'";
            EXPECT_EQ((*r)->Kode, *c.want);
        } else {
            EXPECT_FALSE(r->has_value()) << "'" << c.text << "' found " << (*r)->Kode;
        }
    }
}

TEST_F(Produk, FractionalStockStaysListable) {
    auto p = prod("F1", "Kain Meteran");
    p.Stok = 7.9;
    ASSERT_TRUE(SaveProduct(*store, p));
    ASSERT_TRUE(SaveProduct(*store, prod("F2", "Kain Sisa")));
    exec("UPDATE produk SET stok = -0.5 WHERE kode = 'F2'");  // what sales of fractions left behind
    auto f = FindExact(*store, "F1");
    ASSERT_TRUE(f && *f);
    EXPECT_EQ((*f)->Stok, 7);
    auto s = SearchProducts(*store, "kain");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->size(), 2u);
    EXPECT_EQ((*s)[1].Stok, 0);
    auto row = GetProductRow(*store, "F1");
    ASSERT_TRUE(row && *row);
    EXPECT_DOUBLE_EQ((*row)->Stok, 7.9);  // the full record keeps the fraction
}

TEST_F(Produk, GetProductRow) {
    catalogue();
    ASSERT_TRUE(SaveProduct(*store, prod("C1", "Cokelat", "", 0, "Makanan")));
    auto r = GetProductRow(*store, "  c1 ");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ((*r)->Kode, "C1");
    EXPECT_EQ((*r)->Kategori, "Makanan");
    EXPECT_EQ((*r)->Aktif, 0);
    EXPECT_EQ((*r)->HargaBeli, 1000);
    EXPECT_EQ((*r)->HargaJual, 1500);
    EXPECT_EQ((*r)->StokMin, 2);
    auto none = GetProductRow(*store, "ZZZ");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
}

TEST_F(Produk, SaveCreatesAndFindsCategoryByName) {
    ASSERT_TRUE(SaveProduct(*store, prod("D1", "Es Teh", "", 1, "  Minuman Dingin ")));
    ASSERT_TRUE(SaveProduct(*store, prod("D2", "Es Jeruk", "", 1, "minuman dingin")));
    ASSERT_TRUE(SaveProduct(*store, prod("D3", "Roti", "", 1, "")));
    ASSERT_TRUE(SaveProduct(*store, prod("D4", "Roti Lapis", "", 1, "   ")));

    auto kat = ListKategori(*store);
    ASSERT_TRUE(kat);
    ASSERT_EQ(kat->size(), 1u);
    EXPECT_EQ((*kat)[0].Kode, "MINUMAN_DINGIN");
    EXPECT_EQ((*kat)[0].Nama, "Minuman Dingin");
    EXPECT_EQ((*kat)[0].JumlahProduk, 2);
    for (const char* k : {"D1", "D2"}) {
        auto r = GetProductRow(*store, k);
        ASSERT_TRUE(r && *r);
        EXPECT_EQ((*r)->Kategori, "Minuman Dingin") << k;
    }
    for (const char* k : {"D3", "D4"}) {
        auto r = GetProductRow(*store, k);
        ASSERT_TRUE(r && *r);
        EXPECT_EQ((*r)->Kategori, "") << k;
        EXPECT_EQ(count("SELECT COUNT(*) FROM produk WHERE kode = ? AND kategori_id IS NULL", {k}), 1);
    }
}

TEST_F(Produk, CategoryCodeEdgeCases) {
    EXPECT_EQ(kodeKategori("Makanan Ringan"), "MAKANAN_RINGAN");
    EXPECT_EQ(kodeKategori("Bahan  Kue"), "BAHAN__KUE");
    EXPECT_EQ(kodeKategori("Crème brûlée"), "CRÈME_BRÛLÉE");

    // A name longer than the code column gives a code cut to 50 characters, not an error.
    const std::string longName = std::string(60, 'a');
    ASSERT_TRUE(SaveProduct(*store, prod("L1", "Panjang", "", 1, longName)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM kategori WHERE kode = ?", {std::string(50, 'A')}), 1);
    auto r = GetProductRow(*store, "L1");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->Kategori, longName);

    // The derived code exists under another name: that category is left as it is and the
    // product, looked up by name, gets no category.
    ASSERT_TRUE(SaveKategori(*store, KategoriRow{"SNACK", "Kudapan"}));
    ASSERT_TRUE(SaveProduct(*store, prod("S1", "Keripik", "", 1, "Snack")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM kategori WHERE kode = 'SNACK' AND nama = 'Kudapan'"), 1);
    r = GetProductRow(*store, "S1");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->Kategori, "");
}

TEST_F(Produk, SaveReplacesEverythingButCodeAndCreatedAt) {
    {
        test::ClockGuard clk(2025, 1, 10, 8, 0, 0);
        ASSERT_TRUE(SaveProduct(*store, prod("R1", "Lama", "111", 1, "Satu")));
    }
    const int64_t ledger = count("SELECT COUNT(*) FROM mutasi_stok");
    test::ClockGuard clk(2025, 2, 20, 9, 30, 0);
    ProductRow p;
    p.Kode = "r1";  // same product, other letter case
    p.Barcode = "222";
    p.Nama = "Baru";
    p.Kategori = "Dua";
    p.Satuan = "";
    p.HargaBeli = 2000;
    p.HargaJual = 2500;
    p.Stok = 42;
    p.StokMin = 5;
    p.Aktif = 2;
    ASSERT_TRUE(SaveProduct(*store, p));

    EXPECT_EQ(count("SELECT COUNT(*) FROM produk WHERE kode = 'R1'"), 1);
    auto r = GetProductRow(*store, "R1");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->Kode, "R1");
    EXPECT_EQ((*r)->Barcode, "222");
    EXPECT_EQ((*r)->Nama, "Baru");
    EXPECT_EQ((*r)->Kategori, "Dua");
    EXPECT_EQ((*r)->Satuan, "");  // an empty unit stays empty
    EXPECT_EQ((*r)->HargaBeli, 2000);
    EXPECT_EQ((*r)->HargaJual, 2500);
    EXPECT_EQ((*r)->Stok, 42);
    EXPECT_EQ((*r)->StokMin, 5);
    EXPECT_EQ((*r)->Aktif, 0);  // any value other than 1 is inactive
    auto t = sql().queryRow(
        "SELECT DATE_FORMAT(created_at,'%Y-%m-%d %H:%i:%s'), DATE_FORMAT(updated_at,'%Y-%m-%d %H:%i:%s') FROM produk "
        "WHERE kode = 'R1'");
    ASSERT_TRUE(t && *t);
    EXPECT_EQ((*t)->str(0), "2025-01-10 08:00:00");
    EXPECT_EQ((*t)->str(1), "2025-02-20 09:30:00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), ledger);  // setting stock writes no ledger row
}

// A till sells while the owner has the product's form open: saving the form with the stock it
// showed keeps the sales' stock; a stock typed anew is written as typed.
TEST_F(Produk, StockSoldWhileTheFormWasOpenIsKept) {
    struct Case {
        const char* name;
        std::optional<double> stokSemula;  // the stock the form showed
        double formStok;
        double want;
    };
    const Case cases[] = {
        {"stock untouched in the form", 10, 10, 7},
        {"stock typed anew", 10, 25, 25},
        {"a caller that sends no opening stock", std::nullopt, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveProduct(*store, prod("T1", "Teh Celup")));
        exec("UPDATE produk SET stok = stok - 3 WHERE kode = 'T1'");  // a till's sale meanwhile
        ProductRow form = prod("T1", "Teh Celup Melati");
        form.Stok = c.formStok;
        ASSERT_TRUE(SaveProduct(*store, form, false, c.stokSemula));
        auto r = GetProductRow(*store, "T1");
        ASSERT_TRUE(r && *r);
        EXPECT_EQ((*r)->Stok, c.want);
        EXPECT_EQ((*r)->Nama, "Teh Celup Melati");
    }
    // A stock below zero that sales left is kept when the form did not touch it.
    exec("UPDATE produk SET stok = -4 WHERE kode = 'T1'");
    ProductRow form = prod("T1", "Teh Celup");
    form.Stok = 10;
    EXPECT_TRUE(SaveProduct(*store, form, false, 10));
    EXPECT_EQ(count("SELECT stok FROM produk WHERE kode = 'T1'"), -4);
}

TEST_F(Produk, DeactivateHidesFromCashierOnly) {
    catalogue();
    ASSERT_TRUE(DeleteProduct(*store, "K1"));
    ASSERT_TRUE(DeleteProduct(*store, "TIDAK-ADA"));  // no error for an unknown code
    auto f = FindExact(*store, "K1");
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->has_value());
    auto s = SearchProducts(*store, "susu");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->empty());
    auto all = Products(*store);
    ASSERT_TRUE(all);
    EXPECT_EQ(std::count_if(all->begin(), all->end(), [](auto& p) { return p.Kode == "K1"; }), 0);
    auto l = ListProductRows(*store, "susu", 200);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->size(), 1u);
    EXPECT_EQ((*l)[0].Aktif, 0);

    auto back = (*l)[0];
    back.Aktif = 1;
    ASSERT_TRUE(SaveProduct(*store, back));
    f = FindExact(*store, "K1");
    ASSERT_TRUE(f && *f);
}

TEST_F(Produk, Categories) {
    ASSERT_TRUE(SaveProduct(*store, prod("A1", "Apel", "", 1, "Buah")));
    ASSERT_TRUE(SaveProduct(*store, prod("A2", "Anggur", "", 0, "Buah")));
    ASSERT_TRUE(SaveProduct(*store, prod("S1", "Sawi", "", 1, "Sayur")));
    ASSERT_TRUE(SaveKategori(*store, KategoriRow{"KOSONG", "Alat Tulis", 99}));

    auto k = ListKategori(*store);
    ASSERT_TRUE(k);
    ASSERT_EQ(k->size(), 3u);
    // By name; inactive products count; an empty category counts 0; jumlahProduk sent is ignored.
    EXPECT_EQ((*k)[0].Nama, "Alat Tulis");
    EXPECT_EQ((*k)[0].JumlahProduk, 0);
    EXPECT_EQ((*k)[1].Kode, "BUAH");
    EXPECT_EQ((*k)[1].JumlahProduk, 2);
    EXPECT_EQ((*k)[2].JumlahProduk, 1);

    // Upsert by code (any letter case) renames and keeps the id, so products follow.
    const int64_t id = count("SELECT id FROM kategori WHERE kode = 'BUAH'");
    ASSERT_TRUE(SaveKategori(*store, KategoriRow{"buah", "Buah Segar"}));
    EXPECT_EQ(count("SELECT id FROM kategori WHERE kode = 'BUAH'"), id);
    auto a = GetProductRow(*store, "A1");
    ASSERT_TRUE(a && *a);
    EXPECT_EQ((*a)->Kategori, "Buah Segar");

    // Deleting removes the category; its products stay without one; others keep their count.
    ASSERT_TRUE(DeleteKategori(*store, "BUAH"));
    ASSERT_TRUE(DeleteKategori(*store, "TIDAK-ADA"));
    k = ListKategori(*store);
    ASSERT_TRUE(k);
    ASSERT_EQ(k->size(), 2u);
    EXPECT_EQ((*k)[1].Kode, "SAYUR");
    EXPECT_EQ((*k)[1].JumlahProduk, 1);
    for (const char* code : {"A1", "A2"}) {
        auto r = GetProductRow(*store, code);
        ASSERT_TRUE(r && *r) << code;
        EXPECT_EQ((*r)->Kategori, "") << code;
    }
}

TEST_F(Produk, CategoryStepStaysWhenProductUpsertFails) {
    auto p = prod("X1", std::string(300, 'n'), "", 1, "Sisa");  // name longer than its column
    auto r = SaveProduct(*store, p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "Nama terlalu panjang (maksimal 200 karakter)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM kategori WHERE kode = 'SISA'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM produk WHERE kode = 'X1'"), 0);
}

}  // namespace
}  // namespace kel
