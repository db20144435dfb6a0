// What the master-data forms may save, through the operations as the page calls them: a form opened
// for a new record never replaces the record that has its code (an edit still does), the numbers of
// a product stay within what a shop can mean, and a product's category is found by its name.
#include <limits>

#include "master_fixture.hpp"
#include "report/laporan.hpp"
#include "store/pelanggan.hpp"

namespace kel {
namespace {

// Each case saves one record from a new form, types the same code into a second new form, and then
// saves that second record with the new-form flag off. The third argument of callWith is the
// new-form flag, as the loop below shows.
TEST(MasterForms, ANewFormRefusesACodeInUseWhileAnEditReplaces) {
    test::AppOn app;
    struct Case {
        const char* op;
        json existing;      // saved first, from a new form
        json typed;         // the same code typed into another new form, then saved as an edit
        std::string want;   // the new form's refusal
        std::string probe;  // a text read back: the record as it stands
        // The edited texts show that an edit replaces the whole record rather than merging it. For
        // the product, "Produk Baru||5|-" means the barcode the edit left out is now empty and the
        // category is gone. For the customer, "Ani|0" means the points the edit left out are now
        // 0.
        std::string kept, edited;
    };
    // In the user case the name is typed as ANI against a stored ani, yet both the refusal and the
    // later edit hit that row. So usernames are compared without regard to letter case, and the
    // stored username keeps its first spelling.
    const std::vector<Case> cases = {
        {"SaveProduct",
         {{"kode", "BRG-X"}, {"barcode", "8991"}, {"nama", "Teh Botol Sosro"}, {"kategori", "Minuman"}, {"satuan", "Pcs"},
          {"hargaJual", 5000}, {"stok", 24}, {"aktif", 1}},
         {{"kode", "BRG-X"}, {"nama", "Produk Baru"}, {"satuan", "Pcs"}, {"stok", 5}, {"aktif", 1}},
         "Kode BRG-X sudah dipakai oleh Teh Botol Sosro",
         "SELECT CONCAT(p.nama, '|', p.barcode, '|', p.stok, '|', COALESCE(k.nama, '-')) FROM produk p "
         "LEFT JOIN kategori k ON k.id = p.kategori_id WHERE p.kode = 'BRG-X'",
         "Teh Botol Sosro|8991|24|Minuman", "Produk Baru||5|-"},
        {"SaveKategori", {{"kode", "MNM"}, {"nama", "Minuman Dingin"}}, {{"kode", "MNM"}, {"nama", "Snack"}},
         "Kode MNM sudah dipakai oleh Minuman Dingin", "SELECT nama FROM kategori WHERE kode = 'MNM'", "Minuman Dingin",
         "Snack"},
        {"SaveWilayah", {{"kode", "JKS"}, {"nama", "Jakarta Selatan"}, {"level", 1}},
         {{"kode", "JKS"}, {"nama", "Jawa Kulon"}, {"level", 1}}, "Kode JKS sudah dipakai oleh Jakarta Selatan",
         "SELECT nama FROM wilayah WHERE kode = 'JKS'", "Jakarta Selatan", "Jawa Kulon"},
        {"SavePelanggan", {{"kode", "PL-X"}, {"nama", "Budi"}, {"poin", 40}}, {{"kode", "PL-X"}, {"nama", "Ani"}},
         "Kode PL-X sudah dipakai oleh Budi", "SELECT CONCAT(nama, '|', poin) FROM pelanggan WHERE kode = 'PL-X'",
         "Budi|40", "Ani|0"},
        {"SaveSupplier", {{"kode", "SUP-X"}, {"nama", "CV Maju"}}, {{"kode", "SUP-X"}, {"nama", "PT Mundur"}},
         "Kode SUP-X sudah dipakai oleh CV Maju", "SELECT nama FROM supplier WHERE kode = 'SUP-X'", "CV Maju",
         "PT Mundur"},
        {"SaveUser", {{"username", "ani"}, {"nama", "Ani"}, {"pin", "1234"}, {"aktif", 1}},
         {{"username", "ANI"}, {"nama", "Ani Baru"}, {"aktif", 1}}, "Username ani sudah dipakai oleh Ani",
         "SELECT nama FROM users WHERE username = 'ani'", "Ani", "Ani Baru"},
    };
    // The store is read directly to see what each save really wrote, separately from what the App
    // call answered.
    auto store = app.store();
    ASSERT_TRUE(store);
    // Returns the first column of the single row the SQL gives. When there is no row it records a
    // failure and returns an empty text, so the following comparison fails with a readable message
    // instead of dereferencing nothing.
    auto probe = [&](const std::string& sql) {
        auto r = store->DB().queryRow(sql);
        EXPECT_TRUE(r && *r) << sql;
        return r && *r ? (*r)->str(0) : std::string();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // The first save must succeed with a null result. The refusal on the next line depends on
        // this record already holding the code.
        EXPECT_TRUE(app.callWith(c.op, c.existing, true)["result"].is_null());
        EXPECT_EQ(app.callWith(c.op, c.typed, true)["error"], c.want);
        // The refused new form must leave every probed field as the first save wrote it, so the
        // probe reads fields beyond the name.
        EXPECT_EQ(probe(c.probe), c.kept);
        // Without the flag (older pages, edits) a save stays an upsert on the code.
        EXPECT_TRUE(app.callWith(c.op, c.typed, false)["result"].is_null());
        EXPECT_EQ(probe(c.probe), c.edited);
    }
    // A new category may not take the name of another one either, whatever the letter case.
    EXPECT_EQ(app.callWith("SaveKategori", json{{"kode", "MD2"}, {"nama", " snack "}}, true)["error"],
              "Kategori Snack sudah ada dengan kode MNM");
}

// Its own fixture name only groups these cases; the set-up is the shared store fixture.
class ProductNumbers : public test::MasterDB {};

// The store's own save checks are called directly, without the App. The baru argument is the same
// new-form flag as in the first test.
TEST_F(ProductNumbers, SignsAndBoundsAreTheStoresToCheck) {
    ProductRow minus;
    minus.Kode = "MINUS";
    minus.Nama = "Stok minus";
    // A product whose stock is already below zero cannot be made through SaveProduct, so the row
    // is inserted by SQL on the next line. This struct carries the same values, so the later case
    // can send it back unchanged.
    minus.Stok = -3;  // what sales left behind
    exec("INSERT INTO produk (kode, nama, stok, created_at, updated_at) VALUES ('MINUS','Stok minus',-3,NOW(),NOW())");
    struct Case {
        const char* name;
        ProductRow row;
        bool baru;
        std::string want;  // empty: saved
    };
    // Builds a product that saves cleanly and then applies one change to it. Each case therefore
    // differs from a valid product in exactly one field, and any refusal comes from that field.
    auto with = [](auto set) {
        ProductRow p;
        p.Kode = "ANGKA";
        p.Nama = "Produk angka";
        p.Satuan = "Pcs";
        p.HargaBeli = 3000;
        p.HargaJual = 4000;
        p.Stok = 10;
        p.StokMin = 2;
        p.Aktif = 1;
        set(p);
        return p;
    };
    // NaN fails every comparison, so a check written only as "below zero" would let it through.
    // The expected message shows it is refused like a negative price.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"a negative selling price", with([](ProductRow& p) { p.HargaJual = -5000; }), true,
         "harga jual harus angka 0 atau lebih"},
        {"a price of twenty digits", with([](ProductRow& p) { p.HargaJual = 99999999999999999999.0; }), true,
         "harga jual paling tinggi Rp 1.000.000.000.000"},
        {"a purchase price that is no number", with([&](ProductRow& p) { p.HargaBeli = nan; }), true,
         "harga beli harus angka 0 atau lebih"},
        {"a negative stock typed", with([](ProductRow& p) { p.Stok = -10; }), true, "stok harus angka 0 atau lebih"},
        {"more stock than a line may move", with([](ProductRow& p) { p.Stok = 1000001; }), true,
         "stok paling banyak 1.000.000"},
        {"a negative minimum", with([](ProductRow& p) { p.StokMin = -1; }), true,
         "stok minimum harus angka 0 atau lebih"},
        {"the highest price and stock", with([](ProductRow& p) {
             // The bounds themselves are allowed: a price of 1e12 and a stock of 1000000 save. A
             // stock of 1000001 is refused above.
             p.HargaJual = 1e12;
             p.Stok = 1000000;
         }),
         true, ""},
        {"a stock below zero sent back unchanged", minus, false, ""},
        {"a stock below zero changed by hand", with([](ProductRow& p) {
             // Changing the stored -3 to -4 is refused, while the case before it, which sends -3
             // back untouched, saves. A stock below zero passes only when it matches what the
             // record already holds.
             p.Kode = "MINUS";
             p.Stok = -4;
         }),
         false, "stok harus angka 0 atau lebih"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before each save, so a refused case can prove that it wrote no row.
        const int64_t before = count("SELECT COUNT(*) FROM produk");
        auto r = SaveProduct(*store, c.row, c.baru);
        if (c.want.empty()) {
            ASSERT_TRUE(r) << r.error().msg;
            EXPECT_DOUBLE_EQ(stok(c.row.Kode), c.row.Stok);
            // ANGKA is removed after each accepted case. Otherwise the next case, saved as a new
            // form, would be refused because its code is already in use.
            exec("DELETE FROM produk WHERE kode = 'ANGKA'");
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.want);
            EXPECT_EQ(count("SELECT COUNT(*) FROM produk"), before);
        }
    }
    // After all cases MINUS still holds -3, so the refused -4 edit changed nothing.
    EXPECT_DOUBLE_EQ(stok("MINUS"), -3);
    // Customer points follow the same sign rule, with their own message.
    Pelanggan p;
    p.Kode = "NEG";
    p.Nama = "Poin minus";
    p.Poin = -5;
    auto r = SavePelanggan(*store, p, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "poin harus 0 atau lebih");
}

// The category is named by text on the product. The save must find the existing category from that
// text and not create another one.
TEST_F(ProductNumbers, ACategoryIsFoundByItsNameWhateverItsCode) {
    ASSERT_TRUE(SaveKategori(*store, KategoriRow{"MNM", "Minuman Dingin"}, true));
    ProductRow p;
    p.Kode = "ES1";
    p.Nama = "Es Teh";
    // The text has surrounding blanks and a different letter case, yet it must still match Minuman
    // Dingin under code MNM.
    p.Kategori = " minuman dingin ";
    p.Aktif = 1;
    ASSERT_TRUE(SaveProduct(*store, p, true));
    auto k = ListKategori(*store);
    ASSERT_TRUE(k) << k.error().msg;
    int found = 0;
    for (const auto& row : *k)
        if (row.Nama == "Minuman Dingin") {
            ++found;
            EXPECT_EQ(row.Kode, "MNM");
            EXPECT_EQ(row.JumlahProduk, 1);
        }
    EXPECT_EQ(found, 1);
    // No second category appears under the code MINUMAN_DINGIN.
    EXPECT_EQ(count("SELECT COUNT(*) FROM kategori WHERE kode = 'MINUMAN_DINGIN'"), 0);
    // The stock report filtered by the category name finds the one product, which shows the
    // product points at the existing category.
    auto stokLaporan = GetLaporanStok(*store, "Minuman Dingin");
    ASSERT_TRUE(stokLaporan) << stokLaporan.error().msg;
    ASSERT_EQ(stokLaporan->Baris.size(), 1u);
    EXPECT_EQ(stokLaporan->Baris[0].Kategori, "Minuman Dingin");
}

}  // namespace
}  // namespace kel
