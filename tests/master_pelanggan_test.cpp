// Customers, suppliers and users against the real database, and the save checks of the page's
// operations.
#include "common/clock.hpp"
#include "common/pin.hpp"
#include "master_fixture.hpp"
#include "store/pelanggan.hpp"
#include "store/pricing.hpp"

namespace kel {
namespace {

using test::MasterDB;

// Builds a customer with a fixed phone, address and 10 points. An empty level or region code means
// none.
Pelanggan plg(std::string kode, std::string nama, std::string level = "", std::string wilayah = "") {
    Pelanggan p;
    p.Kode = std::move(kode);
    p.Nama = std::move(nama);
    p.Telep = "0812";
    p.Alamat = "Jl. Mawar";
    p.Poin = 10;
    p.LevelKode = std::move(level);
    p.WilayahKode = std::move(wilayah);
    return p;
}

class Customers : public MasterDB {
protected:
    // All customers are removed first, so the listings below hold only this test's records. BDG is
    // inserted through a SELECT so that its parent_id is the id JABAR just received.
    void SetUp() override {
        MasterDB::SetUp();
        exec("DELETE FROM pelanggan");
        exec("INSERT INTO wilayah (kode, nama, level, parent_id, created_at) VALUES ('JABAR','Jawa Barat',1,NULL,NOW())");
        exec("INSERT INTO wilayah (kode, nama, level, parent_id, created_at) "
             "SELECT 'BDG','Bandung',2,id,NOW() FROM wilayah WHERE kode = 'JABAR'");
    }
    // Returns a pointer into v, which is valid only while v lives. ADD_FAILURE does not stop the
    // test, so callers ASSERT on the pointer before using it.
    const Pelanggan* find(const std::vector<Pelanggan>& v, const std::string& kode) {
        for (const auto& p : v)
            if (p.Kode == kode) return &p;
        ADD_FAILURE() << "no customer " << kode;
        return nullptr;
    }
};

TEST_F(Customers, ListingJoinsLevelsRegionsAndPutsInactiveLast) {
    ASSERT_TRUE(SavePelanggan(*store, plg("C1", "Budi", "", "BDG")));
    ASSERT_TRUE(SavePelanggan(*store, plg("C2", "Ani", "GOLD", "JABAR")));
    ASSERT_TRUE(SavePelanggan(*store, plg("C3", "Zaki", "MEMBER")));
    ASSERT_TRUE(SavePelanggan(*store, plg("C4", "Ahmad")));
    // Deleting only deactivates: C1 and C4 are still listed below, with aktif 0.
    ASSERT_TRUE(DeletePelanggan(*store, "C4"));
    ASSERT_TRUE(DeletePelanggan(*store, "C1"));

    // GOLD is a customer level that already exists with a price level. Its values are read here so
    // they can be compared after it is deactivated.
    auto levels = ListLevelPelanggan(*store);
    ASSERT_TRUE(levels);
    const LevelPelanggan* gold = nullptr;
    for (const auto& l : *levels)
        if (l.Kode == "GOLD") gold = &l;
    ASSERT_TRUE(gold && gold->HargaLevelID);
    // A deactivated customer level (and price level) still gives its values.
    ASSERT_TRUE(DeleteLevelPelanggan(*store, "GOLD"));
    ASSERT_TRUE(DeleteLevelHarga(*store, "GOLD"));

    auto read = ListPelanggan(*store);
    ASSERT_TRUE(read) << read.error().msg;
    const auto& list = *read;
    std::vector<std::string> order;
    for (const auto& p : list) order.push_back(p.Nama);
    // Active customers come first by name (Ani, Zaki), then inactive ones by name (Ahmad, Budi).
    EXPECT_EQ(order, (std::vector<std::string>{"Ani", "Zaki", "Ahmad", "Budi"}));

    const auto* budi = find(list, "C1");
    ASSERT_TRUE(budi);
    EXPECT_EQ(budi->LevelKode, "");
    EXPECT_EQ(budi->LevelNama, "");
    // A customer without a level reads as discount 0 and point multiplier 1.
    EXPECT_EQ(budi->DiskonPersen, 0);
    EXPECT_EQ(budi->PoinMultiplier, 1);
    EXPECT_EQ(budi->HargaLevelKode, "");
    EXPECT_EQ(budi->WilayahKode, "BDG");
    EXPECT_EQ(budi->WilayahNama, "Bandung");
    // The label is the parent region's name: Bandung's parent is Jawa Barat.
    EXPECT_EQ(budi->WilayahLabel, "Jawa Barat");
    EXPECT_EQ(budi->Aktif, 0);

    const auto* ani = find(list, "C2");
    ASSERT_TRUE(ani);
    EXPECT_EQ(ani->LevelKode, "GOLD");
    EXPECT_EQ(ani->LevelNama, gold->Nama);
    EXPECT_EQ(ani->DiskonPersen, gold->DiskonPersen);
    EXPECT_EQ(ani->PoinMultiplier, gold->PoinMultiplier);
    // The price level code still comes through GOLD even though both the customer level and the
    // price level were deactivated above.
    EXPECT_EQ(ani->HargaLevelKode, "GOLD");
    EXPECT_EQ(ani->WilayahNama, "Jawa Barat");
    EXPECT_EQ(ani->WilayahLabel, "");  // a top-level region has no parent name
    EXPECT_EQ(ani->Aktif, 1);
    EXPECT_EQ(ani->Telep, "0812");
    EXPECT_EQ(ani->Alamat, "Jl. Mawar");
    EXPECT_EQ(ani->Poin, 10);

    const auto* zaki = find(list, "C3");
    ASSERT_TRUE(zaki);
    EXPECT_EQ(zaki->WilayahKode, "");
    EXPECT_EQ(zaki->WilayahNama, "");
    EXPECT_EQ(zaki->WilayahLabel, "");

    // The JSON keys are checked in their exact order, so adding or renaming a field must change
    // this list. The phone number is sent under "telepon".
    const json j = toJSON(*ani);
    std::vector<std::string> keys;
    for (const auto& [k, _] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kode", "nama", "telepon", "alamat", "poin", "levelKode",
                                              "levelNama", "diskonPersen", "poinMultiplier", "hargaLevelKode",
                                              "wilayahKode", "wilayahNama", "wilayahLabel", "aktif"}));
}

TEST_F(Customers, SaveLooksUpLevelAndRegion) {
    // An unknown level is no error: the customer is saved without one.
    ASSERT_TRUE(SavePelanggan(*store, plg("C1", "Budi", "TIDAK-ADA", "bdg")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pelanggan WHERE kode = 'C1' AND level_id IS NULL AND wilayah_id = "
                    "(SELECT id FROM wilayah WHERE kode = 'BDG')"),
              1);

    struct Case {
        std::string wilayah, want;
    };
    const Case cases[] = {
        {"NOPE", R"(wilayah "NOPE" tidak ditemukan)"},
        {"say \"hi\"", R"(wilayah "say \"hi\"" tidak ditemukan)"},
        {" BDG", R"(wilayah " BDG" tidak ditemukan)"},  // the code is not trimmed
    };
    for (const auto& c : cases) {
        auto r = SavePelanggan(*store, plg("C9", "Baru", "GOLD", c.wilayah));
        ASSERT_FALSE(r) << c.wilayah;
        EXPECT_EQ(r.error().msg, c.want);
    }
    // Existing customer C1 saved with an unknown region is refused, and its name stays Budi.
    auto r = SavePelanggan(*store, plg("C1", "Budi Lain", "GOLD", "NOPE"));
    ASSERT_FALSE(r);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pelanggan WHERE kode = 'C9'"), 0);  // nothing written
    EXPECT_EQ(count("SELECT COUNT(*) FROM pelanggan WHERE nama = 'Budi Lain'"), 0);

    // Empty level and region codes clear them.
    ASSERT_TRUE(SavePelanggan(*store, plg("C2", "Ani", "GOLD", "JABAR")));
    ASSERT_TRUE(SavePelanggan(*store, plg("C2", "Ani", "", "")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM pelanggan WHERE kode = 'C2' AND level_id IS NULL AND wilayah_id IS NULL"), 1);
}

TEST_F(Customers, UpsertKeepsIdActiveFlagAndCreatedAt) {
    {
        // The clock is fixed only inside this block, so created_at takes the first save's time and
        // not the later one.
        test::ClockGuard clk(2025, 1, 5, 8, 0, 0);
        ASSERT_TRUE(SavePelanggan(*store, plg("C1", "Budi", "MEMBER", "JABAR")));
    }
    // count() is used to read a single id value.
    const int64_t id = count("SELECT id FROM pelanggan WHERE kode = 'C1'");
    ASSERT_TRUE(DeletePelanggan(*store, "C1"));
    test::ClockGuard clk(2025, 6, 1, 9, 0, 0);
    // The lower-case code finds C1, and ID 999 is ignored. The asserts below show the stored code
    // stays C1 and the id unchanged.
    auto edited = plg("c1", "Budi Santoso", "GOLD", "BDG");
    edited.ID = 999;
    edited.Poin = 750;
    edited.Aktif = 1;  // the active flag of the record is not what saving changes
    ASSERT_TRUE(SavePelanggan(*store, edited));

    auto row = sql().queryRow("SELECT id, kode, nama, poin, aktif, DATE_FORMAT(created_at,'%Y-%m-%d %H:%i:%s') "
                              "FROM pelanggan WHERE kode = 'C1'");
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->i64(0), id);
    EXPECT_EQ((*row)->str(1), "C1");
    EXPECT_EQ((*row)->str(2), "Budi Santoso");
    EXPECT_EQ((*row)->i64(3), 750);
    EXPECT_EQ((*row)->i64(4), 0);  // still deactivated
    EXPECT_EQ((*row)->str(5), "2025-01-05 08:00:00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_poin"), 0);  // points set directly, no ledger row
    EXPECT_EQ(count("SELECT COUNT(*) FROM pelanggan"), 1);

    ASSERT_TRUE(RestorePelanggan(*store, "C1"));
    EXPECT_EQ(count("SELECT aktif FROM pelanggan WHERE kode = 'C1'"), 1);
    // An unknown code is no error for either restore or delete.
    ASSERT_TRUE(RestorePelanggan(*store, "TIDAK-ADA"));
    ASSERT_TRUE(DeletePelanggan(*store, "TIDAK-ADA"));
    // A new customer starts active.
    ASSERT_TRUE(SavePelanggan(*store, plg("C2", "Ani")));
    EXPECT_EQ(count("SELECT aktif FROM pelanggan WHERE kode = 'C2'"), 1);
}

class Suppliers : public MasterDB {};

TEST_F(Suppliers, UpsertListAndDeleteKeepsPurchases) {
    // SUP-0001 is already present before the test. Its id is read here so the purchase below can
    // refer to it.
    const int64_t id = count("SELECT id FROM supplier WHERE kode = 'SUP-0001'");
    // The lower-case code with ID 77 updates the existing supplier. The list below shows the
    // original id kept and the code still upper case.
    ASSERT_TRUE(SaveSupplier(*store, SupplierRow{77, "sup-0001", "Aaa Grosir", "021", "Jl. A"}));
    ASSERT_TRUE(SaveSupplier(*store, SupplierRow{0, "SUP-9", "Zeta", "", ""}));
    auto l = ListSupplier(*store);
    ASSERT_TRUE(l);
    // The list holds the supplier already present, the edited one and the new one.
    ASSERT_EQ(l->size(), 3u);
    EXPECT_EQ((*l)[0].ID, id);
    EXPECT_EQ((*l)[0].Kode, "SUP-0001");
    EXPECT_EQ((*l)[0].Nama, "Aaa Grosir");
    EXPECT_EQ((*l)[0].Telep, "021");
    EXPECT_EQ((*l)[2].Nama, "Zeta");
    EXPECT_EQ(toJSON((*l)[2]).dump(), fmt::format(R"({{"id":{},"kode":"SUP-9","nama":"Zeta","telepon":"","alamat":""}})",
                                                  (*l)[2].ID));

    // The purchase refers to the supplier by id and also keeps the supplier's name on its own row.
    exec("INSERT INTO pembelian (id, no, waktu, tanggal, supplier_id, supplier_nama, created_at) "
         "VALUES ('PB-1','PB-1',NOW(),CURDATE(),?, 'Aaa Grosir', NOW())",
         {id});
    ASSERT_TRUE(DeleteSupplier(*store, "SUP-0001"));
    ASSERT_TRUE(DeleteSupplier(*store, "TIDAK-ADA"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM supplier WHERE kode = 'SUP-0001'"), 0);
    // Deleting the supplier removes its row, leaves the purchase in place with supplier_id set to
    // NULL, and keeps the name stored on the purchase.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pembelian WHERE id = 'PB-1' AND supplier_id IS NULL "
                    "AND supplier_nama = 'Aaa Grosir'"),
              1);
}

class Users : public MasterDB {
protected:
    // Returns "?" when the user has no row, a value that never equals a hash or an empty PIN.
    std::string storedPin(const std::string& username) {
        auto r = sql().queryRow("SELECT pin FROM users WHERE username = ?", {username});
        EXPECT_TRUE(r && *r) << username;
        return r && *r ? (*r)->str(0) : "?";
    }
    // The id is 0 and the name is made from the username.
    UserRow user(std::string username, std::string pin, std::string role = "ADMIN", int aktif = 1) {
        return UserRow{0, std::move(username), "Nama " + username, std::move(pin), std::move(role), aktif};
    }
};

TEST_F(Users, RoleAndActiveFlag) {
    struct Case {
        std::string role;
        int aktif;
        std::string wantRole;
        int wantAktif;
    };
    // An empty role becomes KASIR. An aktif value other than 1, such as 5, is stored as 0. A role
    // text such as "Gudang" is stored exactly as given, without changing its letter case.
    const Case cases[] = {{"", 1, "KASIR", 1}, {"ADMIN", 0, "ADMIN", 0}, {"KASIR", 5, "KASIR", 0}, {"Gudang", 1, "Gudang", 1}};
    int i = 0;
    for (const auto& c : cases) {
        const std::string name = "u" + std::to_string(i++);
        ASSERT_TRUE(SaveUser(*store, user(name, "", c.role, c.aktif)));
        auto r = sql().queryRow("SELECT role, aktif FROM users WHERE username = ?", {name});
        ASSERT_TRUE(r && *r);
        EXPECT_EQ((*r)->str(0), c.wantRole) << name;
        EXPECT_EQ((*r)->i64(1), c.wantAktif) << name;
    }
}

TEST_F(Users, PinIsHashedMaskedAndKeptByTheMask) {
    ASSERT_TRUE(SaveUser(*store, user("budi", "1234")));
    // The PIN is stored as a hash that verifyPin accepts, and the stored text never contains the
    // raw digits.
    const std::string h = storedPin("budi");
    EXPECT_TRUE(isPinHash(h)) << h;
    EXPECT_TRUE(verifyPin(h, "1234"));
    EXPECT_EQ(h.find("1234"), std::string::npos);

    auto list = ListUsers(*store);
    ASSERT_TRUE(list);
    const UserRow* budi = nullptr;
    const UserRow* kasir = nullptr;
    for (const auto& u : *list) {
        if (u.Username == "budi") budi = &u;
        if (u.Username == "kasir") kasir = &u;
    }
    ASSERT_TRUE(budi && kasir);
    // The listing shows a fixed mask text instead of the hash.
    EXPECT_EQ(budi->Pin, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(kasir->Pin, "");  // the first-run administrator has no PIN here
    // The name of the hash scheme appears nowhere in the JSON of the whole listing, so no hash
    // leaves through it.
    EXPECT_EQ(toJSON(*list).dump().find("argon2"), std::string::npos);

    // Sending the listed row back unchanged keeps the PIN; other fields are written.
    UserRow back = *budi;
    back.Nama = "Budi Baru";
    back.Role = "KASIR";
    // The row sent back carries the mask as its Pin, and SaveUser takes the mask to mean "keep the
    // stored PIN".
    ASSERT_TRUE(SaveUser(*store, back));
    EXPECT_EQ(storedPin("budi"), h);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE username = 'budi' AND nama = 'Budi Baru' AND role = 'KASIR'"), 1);

    // A new PIN replaces it; an empty one removes it; the mask on a new user gives none.
    ASSERT_TRUE(SaveUser(*store, user("BUDI", "98765")));  // usernames ignore letter case
    EXPECT_TRUE(verifyPin(storedPin("budi"), "98765"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE username = 'budi'"), 1);
    ASSERT_TRUE(SaveUser(*store, user("budi", "")));
    EXPECT_EQ(storedPin("budi"), "");
    // The mask on a user who has no PIN yet stores no PIN at all.
    ASSERT_TRUE(SaveUser(*store, user("ani", kPinMask)));
    EXPECT_EQ(storedPin("ani"), "");
}

TEST_F(Users, PinIsFourToSixDigits) {
    struct Case {
        std::string pin;
        bool ok;
    };
    // The edges are 3 against 4 digits and 6 against 7. Blanks are not trimmed, so " 1234" and "12
    // 34" are refused.
    const Case cases[] = {
        {"1", false},     {"12ab", false},  {"123", false},     {"1234", true},
        {"98765", true},  {"123456", true}, {"1234567", false}, {" 1234", false},
        {"12 34", false}, {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94", false},  // full-width digits
        {std::string(200, '1'), false},
    };
    ASSERT_TRUE(SaveUser(*store, user("budi", "1111")));
    const std::string before = storedPin("budi");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        auto r = SaveUser(*store, user("budi", c.pin));
        if (c.ok) {
            ASSERT_TRUE(r) << r.error().msg;
            EXPECT_TRUE(verifyPin(storedPin("budi"), c.pin));
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, "PIN harus 4 sampai 6 angka");
        }
    }
    // The refused saves wrote nothing: the last accepted PIN still holds.
    EXPECT_TRUE(verifyPin(storedPin("budi"), "123456"));
    // The last accepted case is 123456, and every case after it is refused. So the stored hash is
    // that one, which differs from the hash of 1111 read at the start.
    EXPECT_NE(storedPin("budi"), before);
}

TEST_F(Users, Delete) {
    ASSERT_TRUE(SaveUser(*store, user("budi", "")));
    ASSERT_TRUE(DeleteUser(*store, "BUDI"));
    ASSERT_TRUE(DeleteUser(*store, "tidak-ada"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE username = 'budi'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE username = 'kasir'"), 1);
}

// The page's save checks come before the store: with no database at all the check's message is
// the answer, and a text of blanks passes the check (and then meets the missing store).
TEST(MasterChecks, SaveChecksComeBeforeTheStore) {
    // The App has no reachable database, so any call that gets as far as the store fails with the
    // store's error.
    test::AppOn app(test::AppOn::Unreachable);
    struct Case {
        std::string op;
        json record;
        std::string want;  // empty: the check passes
    };
    const Case cases[] = {
        {"SavePelanggan", {{"kode", ""}, {"nama", "Budi"}}, "kode & nama pelanggan wajib diisi"},
        {"SavePelanggan", {{"kode", "C1"}}, "kode & nama pelanggan wajib diisi"},
        {"SavePelanggan", {{"kode", " "}, {"nama", " "}}, ""},
        {"SaveSupplier", {{"kode", "S1"}, {"nama", ""}}, "kode & nama supplier wajib diisi"},
        {"SaveSupplier", {{"kode", " "}, {"nama", "x"}}, ""},
        {"SaveUser", {{"username", ""}, {"nama", "Budi"}}, "username & nama wajib diisi"},
        {"SaveUser", {{"username", "budi"}, {"nama", ""}}, "username & nama wajib diisi"},
        {"SaveUser", {{"username", "budi"}, {"nama", " "}}, ""},
    };
    // This is the error an operation gives when it reaches the missing store. Cases whose check
    // passes must answer with exactly this text.
    const std::string noStore = app.call("ListSupplier")["error"].get<std::string>();
    ASSERT_FALSE(noStore.empty());
    for (const auto& c : cases) {
        auto body = app.call(c.op, json::array({c.record}));
        ASSERT_TRUE(body.contains("error")) << c.op << " " << c.record.dump();
        EXPECT_EQ(body["error"], c.want.empty() ? noStore : c.want) << c.op << " " << c.record.dump();
    }
}

TEST(MasterChecks, SaveChecksWithDatabase) {
    test::AppOn app;
    // With a database, a code of one blank is saved, and the listing below finds it stored as a
    // blank, not trimmed.
    auto body = app.call("SavePelanggan", json::array({{{"kode", " "}, {"nama", "Spasi"}, {"telepon", "1"}}}));
    EXPECT_TRUE(body["result"].is_null()) << body.dump();
    auto list = app.call("ListPelanggan")["result"];
    bool found = false;
    for (const auto& p : list) found = found || (p["kode"] == " " && p["nama"] == "Spasi" && p["telepon"] == "1");
    EXPECT_TRUE(found) << list.dump();
    body = app.call("SavePelanggan", json::array({{{"kode", "C5"}, {"nama", "X"}, {"wilayahKode", "NOPE"}}}));
    // The region lookup happens in the store, so this refusal needs the database.
    EXPECT_EQ(body["error"], R"(wilayah "NOPE" tidak ditemukan)");
}

}  // namespace
}  // namespace kel
