// The quick way to a product search, held against the plain statement it replaces, over a
// generated catalogue: a common word with more than one page of matches, rare words, pieces inside
// and across words, codes, barcodes, wildcards, letters outside ASCII, renamed, deactivated and
// revived products. The search keys must equal a fresh rebuild after every kind of change, are
// rebuilt on opening when missing or from an older version, and stay exact with eight tills
// checking out while products are saved and searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "common/text.hpp"
#include "sales_fixture.hpp"
#include "schema/ringkasan.hpp"
#include "store/produk.hpp"

namespace kel::test {
namespace {

// Every search key in key order, as text.
std::vector<std::string> kunciCari(Store& s) {
    auto rows = s.DB().query("SELECT HEX(tri), nama, kode, aktif FROM produk_trigram ORDER BY tri, nama, kode");
    EXPECT_TRUE(rows) << rows.error().msg;
    std::vector<std::string> out;
    if (rows)
        for (const auto& r : *rows) out.push_back(r.str(0) + "|" + r.str(1) + "|" + r.str(2) + "|" + r.str(3));
    return out;
}

// The plain search statement over every product (names in the catalogue below are unique, so the
// name order is one order).
std::vector<Product> cariPolos(Store& s, const std::string& text) {
    const std::string t = trim(text);
    const std::string p = "%" + lowerASCII(t) + "%";
    auto rows = s.DB().query("SELECT kode, nama, harga_jual, satuan, barcode, stok FROM produk WHERE aktif = 1 AND "
                             "(LOWER(kode) LIKE ? OR LOWER(nama) LIKE ? OR barcode = ?) ORDER BY nama LIMIT 200",
                             {p, p, t});
    EXPECT_TRUE(rows) << rows.error().msg;
    std::vector<Product> out;
    if (rows)
        for (const auto& r : *rows)
            out.push_back(Product{r.str(0), r.str(1), r.f64(2), r.str(3), r.str(4), static_cast<int64_t>(r.f64(5))});
    return out;
}

class Katalog : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // 320 products with unique names from a small vocabulary: "kopi" is in more than 200 of
        // them, "qirana" in a handful.
        const char* benda[] = {"Kopi Bubuk", "Kopi Susu", "Kopi Tubruk", "Teh Celup", "Kopi Instan", "Gula Pasir",
                               "Kopi Luwak", "Mie Goreng"};
        const char* merek[] = {"Kapal", "Sinar", "Bintang", "Mawar", "Delima", "Garuda", "Nusa", "Merapi"};
        for (int i = 0; i < 320; ++i) {
            ProductRow p;
            p.Kode = fmt::format("P{:03d}", i);
            p.Barcode = i % 5 == 4 ? "" : fmt::format("899{:010d}", 7000 + i);
            p.Nama = fmt::format("{} {} {} g", benda[i % 8], i % 97 == 5 ? "Qirana" : merek[(i / 8) % 8], 100 + i);
            p.Satuan = "Pcs";
            p.HargaJual = 1500 + 10 * i;
            p.Stok = 40;
            p.Aktif = 1;
            simpan(p);
        }
        simpan({"X001", "8990000000001", "Kopi \xC3\x91usantara 200 g", "", "Pcs", 5000, 7000, 60, 8, 1});
        simpan({"X002", "", "Teh Hijau \xC3\x81mbon", "", "Pcs", 4000, 6000, 50, 8, 1});
        simpan({"X003", "", "Es", "", "Pcs", 1000, 2000, 80, 5, 1});
        simpan({"X004", "", "Paket 50% Hemat_Kopi", "", "Pcs", 9000, 12000, 30, 5, 1});
        simpan({"KAFE-\xC3\x89", "", "Roti Manis", "", "Pcs", 3000, 4000, 30, 5, 1});
        // Renamed, deactivated, deactivated and revived, saved under its code in other letters.
        auto ubah = [&](const std::string& kode, auto&& fn) {
            auto r = GetProductRow(*store, kode);
            ASSERT_TRUE(r && *r) << kode;
            ProductRow p = **r;
            fn(p);
            simpan(p);
        };
        ubah("P010", [](ProductRow& p) { p.Nama = "Sirup Markisa Qirana 1 L"; });
        ubah("P011", [](ProductRow& p) { p.Aktif = 0; });
        ubah("P012", [](ProductRow& p) { p.Aktif = 0; });
        ubah("P012", [](ProductRow& p) { p.Aktif = 1; p.Nama = "Kopi Hitam Pahit"; });
        ubah("P013", [](ProductRow& p) { p.Kode = "p013"; p.Nama = "Kopi Jahe Merah"; });
        ASSERT_TRUE(DeleteProduct(*store, "P014"));
        ASSERT_TRUE(DeleteProduct(*store, "p015"));
    }
    void simpan(const ProductRow& p) {
        auto r = SaveProduct(*store, p);
        ASSERT_TRUE(r) << p.Kode << ": " << r.error().msg;
    }
};

TEST_F(Katalog, SearchEqualsThePlainStatement) {
    for (const char* q : {"kopi", "KoPi ", "kop", "qirana", "QIRANA 1", "sinar 1", "ubuk", "susu m", "p01", "P0", "p013",
                          "8990000007003", "8990000007004", "8990000007014", "x", "ko", "%", "50%", "hemat_k", "k_pi",
                          "ko%pi", "\xC3\x91usantara", "nusantara", "ambon", "kafe", "es", "hitam", "markisa", "zzz",
                          "a\\b", "  "}) {
        SCOPED_TRACE(q);
        auto cepat = SearchProducts(*store, q);
        ASSERT_TRUE(cepat) << cepat.error().msg;
        auto semua = trim(q).empty() ? *Products(*store) : cariPolos(*store, q);
        ASSERT_EQ(cepat->size(), semua.size());
        for (size_t i = 0; i < semua.size(); ++i) EXPECT_EQ(toJSON((*cepat)[i]), toJSON(semua[i])) << "#" << i;
    }
    // The cases above reach both ends: a full page and a single product.
    EXPECT_EQ(SearchProducts(*store, "kopi")->size(), 200u);
    EXPECT_EQ(SearchProducts(*store, "markisa")->size(), 1u);
}

TEST_F(Katalog, SearchKeysEqualAFreshRebuild) {
    const auto dijaga = kunciCari(*store);
    ASSERT_GT(dijaga.size(), 3000u);
    ASSERT_TRUE(bangunUlangRingkasan(*store));
    EXPECT_EQ(kunciCari(*store), dijaga);
}

TEST_F(Katalog, SearchKeysAreRebuiltOnOpening) {
    const auto dijaga = kunciCari(*store);
    const Config cfg{.DB = store->cfg()};
    struct Kasus {
        const char* nama;
        const char* rusak;  // what happened to the database while the program was closed
    };
    const Kasus kasus[] = {
        {"table dropped", "DROP TABLE produk_trigram"},
        // The table made by the opening before, dropped and made again most likely within the same
        // second of the clock: a table made again must be told apart from the one it replaces.
        {"table dropped again at once", "DROP TABLE produk_trigram"},
        {"stamp of an older version", "UPDATE ringkasan_status SET versi = 0"},
        {"stamp lost", "DELETE FROM ringkasan_status"},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        execText(k.rusak);
        if (std::string(k.rusak).rfind("DROP", 0) != 0) execText("DELETE FROM produk_trigram WHERE kode LIKE 'P1%'");
        (void)store->Close();
        auto buka = OpenStore(cfg);
        ASSERT_TRUE(buka) << buka.error().msg;
        store = *buka;
        EXPECT_EQ(kunciCari(*store), dijaga);
        EXPECT_EQ(SearchProducts(*store, "p1")->size(), cariPolos(*store, "p1").size());
    }
    // An opening with nothing to do leaves the keys as they are.
    (void)store->Close();
    auto buka = OpenStore(cfg);
    ASSERT_TRUE(buka) << buka.error().msg;
    store = *buka;
    EXPECT_EQ(kunciCari(*store), dijaga);
}

// ---------------------------------------------------------------------------------------------

TEST(TillsAndSearch, EightTillsWhileProductsAreSavedAndSearched) {
    StorePtr store = openFreshStore("fast_tills");
    ASSERT_TRUE(store);
    ClockGuard clock(2025, 8, 17, 9);
    const std::vector<std::string> kode = {"001234", "001235", "001236", "001237", "001238", "001239"};
    {
        std::vector<CartItem> semua;
        for (const auto& k : kode) semua.push_back(line(k, 1));
        shopPrices(store->DB(), cart(semua));
    }
    // Enough on the shelf that no sale takes a product below zero: a product saved with the stock it
    // was read with is refused when sales took that stock below zero meanwhile, which is not what
    // this test is about.
    ASSERT_TRUE(store->DB().exec("UPDATE produk SET stok = 100000"));
    constexpr int kTills = 8, kSales = 20;
    std::atomic<bool> selesai{false};
    std::vector<std::vector<std::string>> nomor(kTills);
    std::vector<std::thread> ts;
    for (int till = 0; till < kTills; ++till)
        ts.emplace_back([&, till] {
            for (int i = 0; i < kSales; ++i) {
                std::vector<CartItem> items;
                for (int j = 0; j < 3; ++j) items.push_back(line(kode[size_t((till + i + j) % int(kode.size()))], 1 + j));
                Transaction t = cart(items);
                t.Kasir = till % 2 ? "Sari" : "Budi";
                if (auto r = PayAndPrint(*store, t)) nomor[size_t(till)].push_back(t.No);
                else ADD_FAILURE() << "till " << till << ": " << r.error().msg;
            }
        });
    // Meanwhile sold products are renamed, switched off and on, and the catalogue is searched.
    std::thread simpan([&] {
        for (int i = 0; !selesai; ++i) {
            const std::string k = kode[size_t(i) % kode.size()];
            auto p = GetProductRow(*store, k);
            if (!p || !*p) continue;
            (*p)->Nama = fmt::format("Air Mineral {} {}", k, i);
            (*p)->Aktif = i % 5 == 4 ? 0 : 1;
            if (auto r = SaveProduct(*store, **p); !r) ADD_FAILURE() << "simpan: " << r.error().msg;
        }
    });
    std::thread cari([&] {
        while (!selesai)
            if (auto r = SearchProducts(*store, "mineral"); !r) ADD_FAILURE() << "cari: " << r.error().msg;
    });
    for (auto& t : ts) t.join();
    selesai = true;
    simpan.join();
    cari.join();

    std::vector<std::string> semua;
    for (const auto& n : nomor) semua.insert(semua.end(), n.begin(), n.end());
    std::sort(semua.begin(), semua.end());
    ASSERT_EQ(semua.size(), size_t(kTills * kSales));
    for (size_t i = 0; i < semua.size(); ++i) EXPECT_EQ(semua[i], formatSaleNo("20250817", int64_t(i) + 1));

    const auto dijaga = kunciCari(*store);
    ASSERT_TRUE(bangunUlangRingkasan(*store));
    EXPECT_EQ(kunciCari(*store), dijaga);
    EXPECT_EQ(toJSON(*SearchProducts(*store, "mineral")), toJSON(cariPolos(*store, "mineral")));
    const std::string name = store->cfg().Database;
    (void)store->Close();
    dropDatabase(name);
}

}  // namespace
}  // namespace kel::test
