// The master-data operations as the page calls them: by name, with a JSON array of arguments,
// answering the records' JSON keys.
#include "master_fixture.hpp"
#include "store/pelanggan.hpp"

namespace kel {
namespace {

// Keys in the order the object iterates them, so the expected lists below check order as well as
// names.
std::vector<std::string> keys(const json& j) {
    std::vector<std::string> out;
    for (const auto& [k, _] : j.items()) out.push_back(k);
    return out;
}

TEST(MasterBridge, RecordsTravelWithTheirKeys) {
    test::AppOn app;
    // Calls an operation by name, expects a "result" key and returns its value, or null when the
    // call failed.
    auto ok = [&](const std::string& op, json args) {
        auto body = app.call(op, std::move(args));
        EXPECT_TRUE(body.contains("result")) << op << " " << body.dump();
        return body.contains("result") ? body["result"] : json();
    };

    // An unknown code is answered with a null result, not an error.
    EXPECT_TRUE(ok("FindExact", json::array({"TIDAK-ADA"})).is_null());
    // Surrounding spaces are trimmed and a barcode finds its product: 001234, with stock 500.
    auto p = ok("FindExact", json::array({" 8998866200011 "}));
    EXPECT_EQ(keys(p), (std::vector<std::string>{"kode", "nama", "harga", "satuan", "barcode", "stok"}));
    EXPECT_EQ(p["kode"], "001234");
    EXPECT_EQ(p["stok"], 500);
    // Same record plus hargaLevel, the price for the level named by the second argument.
    auto priced = ok("FindExactPriced", json::array({"8998866200011", "ECERAN"}));
    EXPECT_EQ(keys(priced), (std::vector<std::string>{"kode", "nama", "harga", "satuan", "barcode", "stok", "hargaLevel"}));
    EXPECT_EQ(priced["hargaLevel"], 3500);

    // hargaJual 150.5 checks that a fractional price survives storage and the JSON round trip.
    ok("SaveProduct", json::array({{{"kode", "JS1"}, {"nama", "Produk JSON"}, {"kategori", "Uji Coba"},
                                    {"satuan", "Pcs"}, {"hargaBeli", 100}, {"hargaJual", 150.5}, {"stok", 3},
                                    {"stokMin", 1}, {"aktif", 1}}}));
    // A lower-case query finds the mixed-case name "Produk JSON".
    auto rows = ok("ListProducts", json::array({"produk json", 0}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(keys(rows[0]), (std::vector<std::string>{"kode", "barcode", "nama", "kategori", "satuan", "hargaBeli",
                                                       "hargaJual", "stok", "stokMin", "aktif"}));
    EXPECT_EQ(rows[0]["kategori"], "Uji Coba");
    EXPECT_EQ(rows[0]["hargaJual"], 150.5);
    auto one = ok("GetProductRow", json::array({"JS1"}));
    // A single row has the same keys, in the same order, as a listed row.
    EXPECT_EQ(keys(one), keys(rows[0]));
    EXPECT_EQ(one["hargaBeli"], 100);
    EXPECT_TRUE(ok("GetProductRow", json::array({"TIDAK-ADA"})).is_null());
    auto kat = ok("ListKategori", json::array());
    ASSERT_EQ(kat.size(), 1u);
    // Compared as text, so key order, the code derived from the name ("Uji Coba" to UJI_COBA) and
    // the integer count are all checked.
    EXPECT_EQ(kat[0].dump(), R"({"kode":"UJI_COBA","nama":"Uji Coba","jumlahProduk":1})");
    EXPECT_EQ(ok("SearchProducts", json::array({"json"})).size(), 1u);
    // 23 rows, JS1 included.
    EXPECT_EQ(ok("GetProducts", json::array()).size(), 23u);

    // Sets JS1's GROSIR price to 120, so the level price differs from hargaJual.
    ok("SetHargaLevel", json::array({"JS1", "GROSIR", 120}));
    EXPECT_EQ(ok("ResolvePrice", json::array({"JS1", "GROSIR"})), 120.0);
    // A level without its own price resolves to hargaJual, 150.5.
    EXPECT_EQ(ok("ResolvePrice", json::array({"JS1", "ECERAN"})), 150.5);
    // An unknown product resolves to 0.0, not to an error.
    EXPECT_EQ(ok("ResolvePrice", json::array({"TIDAK-ADA", "GROSIR"})), 0.0);
    EXPECT_EQ(keys(ok("ListHargaLevel", json::array({"JS1"}))[0]),
              (std::vector<std::string>{"id", "produkKode", "levelKode", "levelNama", "harga"}));
    EXPECT_EQ(keys(ok("ListLevelHarga", json::array())[0]),
              (std::vector<std::string>{"id", "kode", "nama", "urutan", "aktif"}));
    EXPECT_EQ(keys(ok("ListLevelPelanggan", json::array())[0]),
              (std::vector<std::string>{"id", "kode", "nama", "minPoin", "diskonPersen", "poinMultiplier",
                                        "hargaLevelId", "urutan", "aktif"}));

    // An empty kode is derived from the name: "Kota Uji" is stored as WILKOTAUJI.
    ok("SaveWilayah", json::array({{{"kode", ""}, {"nama", "Kota Uji"}, {"level", 1}, {"parentId", 0}}}));
    auto w = ok("ListWilayah", json::array());
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]["kode"], "WILKOTAUJI");
    EXPECT_EQ(keys(w[0]), (std::vector<std::string>{"id", "kode", "nama", "level", "parentId", "parentNama",
                                                    "jumlahPelanggan"}));
    // Level 4 is refused with a message naming the allowed levels.
    auto bad = app.call("SaveWilayah", json::array({{{"nama", "X"}, {"level", 4}}}));
    EXPECT_EQ(bad["error"], "tingkat wilayah harus 1, 2, atau 3");
    EXPECT_TRUE(app.call("DeleteWilayah", json::array({"WILKOTAUJI"}))["result"].is_null());

    // An empty role is stored as KASIR, and a listed PIN is replaced by kPinMask instead of
    // "4321".
    ok("SaveUser", json::array({{{"username", "uji"}, {"nama", "Uji"}, {"pin", "4321"}, {"role", ""}, {"aktif", 1}}}));
    for (const auto& u : ok("ListUsers", json::array())) {
        EXPECT_EQ(keys(u), (std::vector<std::string>{"id", "username", "nama", "pin", "role", "aktif"}));
        if (u["username"] == "uji") {
            EXPECT_EQ(u["pin"], std::string(kPinMask));
            EXPECT_EQ(u["role"], "KASIR");
        }
    }
    EXPECT_EQ(keys(ok("ListSupplier", json::array())[0]),
              (std::vector<std::string>{"id", "kode", "nama", "telepon", "alamat"}));

    // A promotion saved without scope is listed as TOTAL, its date "dari" gains the time 00:00:00,
    // and a null levelId stays null.
    ok("SavePromosi", json::array({{{"kode", "PJ"}, {"nama", "Promo"}, {"tipe", "PERSEN"}, {"nilai", 5},
                                    {"levelId", nullptr}, {"dari", "2025-01-01"}, {"aktif", 1}}}));
    auto promo = ok("ListPromosi", json::array());
    ASSERT_EQ(promo.size(), 1u);
    EXPECT_EQ(promo[0]["scope"], "TOTAL");
    EXPECT_EQ(promo[0]["dari"], "2025-01-01 00:00:00");
    EXPECT_TRUE(promo[0]["levelId"].is_null());
    // A zero and a negative value are not kept as given: the rule reads back 10000 and 100.
    ok("SetAturanPoin", json::array({0, -5}));
    auto rule = ok("GetAturanPoin", json::array());
    EXPECT_EQ(rule["rupiahPerPoin"], 10000.0);
    EXPECT_EQ(rule["poinPerRupiah"], 100.0);

    // An argument of the wrong type is refused before the operation runs.
    auto wrong = app.raw("ListProducts", json::array({"", "dua ratus"}));
    EXPECT_EQ(wrong.status, 400);
}

// A text longer than its column, or a number past its column's range, is refused in the user's
// words with the column's own limit, counted in characters (a multibyte name as long as the
// column fits), and nothing of the refused record is stored.
TEST(MasterBridge, ValuesPastTheirColumnsAreRefusedInWords) {
    test::AppOn app;
    const auto text = [](size_t n, const std::string& unit = "x") {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += unit;
        return s;
    };
    // The smallest product record these cases need.
    const auto product = [](const std::string& kode, const std::string& nama) {
        return json::array({{{"kode", kode}, {"nama", nama}, {"satuan", "Pcs"}, {"hargaJual", 1000}, {"aktif", 1}}});
    };
    struct Case {
        const char* name;
        std::string op;
        json args;
        std::string want;  // empty: saved
    };
    // Product names sit on the limit of 200 characters and one past it with 1, 2 and 4 bytes per
    // character: 200 two-byte characters (400 bytes) are saved, while 201 characters are refused
    // at every width; every other case is one past its limit.
    const std::vector<Case> cases = {
        {"product name of 200 characters", "SaveProduct", product("PJ200", text(200)), ""},
        {"product name of 200 two-byte characters", "SaveProduct", product("PJE200", text(200, "\u00e9")), ""},
        {"product name of 201 characters", "SaveProduct", product("PJ201", text(201)),
         "Nama terlalu panjang (maksimal 200 karakter)"},
        {"product name of 201 two-byte characters", "SaveProduct", product("PJE201", text(201, "\u00e9")),
         "Nama terlalu panjang (maksimal 200 karakter)"},
        {"product name of 201 four-byte characters", "SaveProduct", product("PJF201", text(201, "\U0001F600")),
         "Nama terlalu panjang (maksimal 200 karakter)"},
        {"product code", "SaveProduct", product(text(51), "Kode panjang"), "Kode terlalu panjang (maksimal 50 karakter)"},
        {"customer phone", "SavePelanggan",
         json::array({{{"kode", "PLG-T"}, {"nama", "Telepon Panjang"}, {"telepon", text(41, "9")}}}),
         "Telepon terlalu panjang (maksimal 40 karakter)"},
        {"customer points past INT", "SavePelanggan",
         json::array({{{"kode", "PLG-P"}, {"nama", "Poin Besar"}, {"poin", 1099511627776LL}}}),
         "Poin harus antara -2147483648 dan 2147483647"},
        {"supplier address", "SaveSupplier", json::array({{{"kode", "SUP-A"}, {"nama", "Alamat"}, {"alamat", text(256)}}}),
         "Alamat terlalu panjang (maksimal 255 karakter)"},
        {"price level name", "SaveLevelHarga", json::array({{{"kode", "LVL-N"}, {"nama", text(101)}, {"aktif", 1}}}),
         "Nama terlalu panjang (maksimal 100 karakter)"},
        {"user name", "SaveUser", json::array({{{"username", text(51)}, {"nama", "Uji"}, {"pin", "1234"}, {"aktif", 1}}}),
         "Username terlalu panjang (maksimal 50 karakter)"},
        {"setting key", "SetSetting", json::array({text(65), "nilai"}),
         "Nama pengaturan terlalu panjang (maksimal 64 karakter)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = app.call(c.op, c.args);
        // Cases with an empty want must be saved.
        if (c.want.empty()) {
            EXPECT_TRUE(body.contains("result")) << body.dump();
        } else {
            // value("error", "") gives "" when there is no error, so a case that was saved fails
            // against its non-empty want.
            EXPECT_EQ(body.value("error", ""), c.want) << body.dump();
        }
        // A product is stored exactly when it was not refused, and a stored name reads back
        // unchanged, multibyte ones included.
        if (c.op == "SaveProduct") {
            const std::string kode = c.args[0]["kode"];
            auto row = app.call("GetProductRow", json::array({kode}))["result"];
            EXPECT_EQ(row.is_null(), !c.want.empty()) << row.dump();
            if (!row.is_null()) {
                EXPECT_EQ(row["nama"], c.args[0]["nama"]);
            }
        }
    }
    // Neither refused customer (PLG-T, PLG-P) was stored.
    EXPECT_TRUE(app.call("ListPelanggan", json::array())["result"].dump().find("PLG-") == std::string::npos);

    // Whole-number arguments past their type are refused before the operation runs.
    for (const json& limit : {json(1099511627776LL), json(2147483648LL), json(-2147483649LL)}) {
        SCOPED_TRACE(limit.dump());
        auto out = app.raw("ListProducts", json::array({"", limit}));
        EXPECT_EQ(out.status, 400);
        // The refusal names the argument position and the allowed range.
        EXPECT_EQ(out.body.value("error", ""), "nilai \"argumen 2\" di luar jangkauan (-2147483648 sampai 2147483647)");
    }
}

}  // namespace
}  // namespace kel
