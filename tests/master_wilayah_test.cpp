// Regions against the real database: validation, code generation, upsert, listing and the
// refusal to delete a region that still has customers in it or below it.
#include <regex>

#include "common/clock.hpp"
#include "master_fixture.hpp"
#include "store/pelanggan.hpp"
#include "store/wilayah.hpp"

namespace kel {
namespace {

using test::MasterDB;

// Builds a region with only code, name, level and parent id set; a parent id of 0 means none, and
// the validation cases show that both 0 and a negative id are saved as a NULL parent.
Wilayah wil(std::string kode, std::string nama, int level, int64_t parent = 0) {
    Wilayah w;
    w.Kode = std::move(kode);
    w.Nama = std::move(nama);
    w.Level = level;
    w.ParentID = parent;
    return w;
}

class Regions : public MasterDB {
protected:
    // Reads the id through the fixture's single-value count helper, so it can be passed back as a
    // parent id or compared after an upsert.
    int64_t idOf(const std::string& kode) { return count("SELECT id FROM wilayah WHERE kode = ?", {kode}); }
    // Saves a customer placed in the region with this code; with aktif false it is then
    // deactivated. The later tests rely on this: deactivated customers still block deleting a
    // region but are not counted in the listing.
    void customer(const std::string& kode, const std::string& wilayah, bool aktif = true) {
        Pelanggan p;
        p.Kode = kode;
        p.Nama = "Pelanggan " + kode;
        p.WilayahKode = wilayah;
        ASSERT_TRUE(SavePelanggan(*store, p));
        if (!aktif) {
            ASSERT_TRUE(DeletePelanggan(*store, kode));
        }
    }
};

// The province is saved first so its id can serve as a valid level-1 parent. Each later case is
// either refused with exactly the given message and leaves no row, or is saved exactly once.
TEST_F(Regions, SaveValidation) {
    ASSERT_TRUE(SaveWilayah(*store, wil("PROV", "Provinsi", 1)));
    const int64_t prov = idOf("PROV");
    struct Case {
        Wilayah w;
        std::string want;  // empty: saved
    };
    const Case cases[] = {
        {wil("X1", "   ", 1), "nama wilayah tidak boleh kosong"},
        {wil("X2", "", 4), "nama wilayah tidak boleh kosong"},  // the name is checked first
        {wil("X3", "Empat", 4), "tingkat wilayah harus 1, 2, atau 3"},
        {wil("X4", "Nol", 0), "tingkat wilayah harus 1, 2, atau 3"},
        {wil("X5", "Desa", 3, prov), "induk harus satu tingkat di atas: induk tingkat 1, ini tingkat 3"},
        {wil("X6", "Provinsi Lain", 1, prov), "induk harus satu tingkat di atas: induk tingkat 1, ini tingkat 1"},
        {wil("X7", "Yatim", 2, 987654), "induk wilayah tidak ditemukan"},
        {wil("OK1", "Kota Tanpa Induk", 2, 0), ""},
        {wil("OK2", "Desa Tanpa Induk", 3, -4), ""},
        {wil("OK3", "Kota", 2, prov), ""},
    };
    for (const auto& c : cases) {
        auto r = SaveWilayah(*store, c.w);
        if (c.want.empty()) {
            ASSERT_TRUE(r) << c.w.Kode << ": " << r.error().msg;
            EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE kode = ?", {c.w.Kode}), 1) << c.w.Kode;
        } else {
            ASSERT_FALSE(r) << c.w.Kode;
            EXPECT_EQ(r.error().msg, c.want) << c.w.Kode;
            EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE kode = ?", {c.w.Kode}), 0) << c.w.Kode;
        }
    }
    // Parents of 0 and -4 are both stored as NULL, while the level-2 city keeps the province as
    // its parent.
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE kode IN ('OK1','OK2') AND parent_id IS NULL"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE kode = 'OK3' AND parent_id = ?", {prov}), 1);
}

// buatKodeWilayah puts "WIL" in front, keeps ASCII letters upper-cased and digits, drops
// everything else, and cuts the whole code to 16 characters. For example, "Jawa Barat Selatan
// Raya" gives WIL plus the first 13 of JAWABARATSELATANRAYA.
TEST_F(Regions, CodeFromName) {
    struct Case {
        std::string nama, want;
    };
    const Case cases[] = {
        {"Kec. Bintaro 2", "WILKECBINTARO2"},
        {"Jawa Barat Selatan Raya", "WILJAWABARATSELA"},  // cut at 16 characters
        {"rt 01 / rw 02", "WILRT01RW02"},
        {"Kırıkkale", "WILKIRIKKALE"},    // dotless i is I in upper case
        {"Ñandú Sur", "WILANDSUR"},       // letters outside ASCII are skipped
        {"1234567890123456789", "WIL1234567890123"},
    };
    for (const auto& c : cases) EXPECT_EQ(buatKodeWilayah(c.nama), c.want) << c.nama;

    // A name without ASCII letters or digits: "WIL" and the clock's nanoseconds modulo 10 000,
    // without leading zeros.
    const TimePoint base = fromLocal(2025, 3, 1, 10, 0, 0);
    struct Clock {
        std::chrono::nanoseconds extra;
        std::string want;
    };
    const Clock clocks[] = {{std::chrono::nanoseconds(123456789), "WIL6789"},
                            {std::chrono::nanoseconds(7), "WIL7"},
                            {std::chrono::nanoseconds(0), "WIL0"},
                            {std::chrono::nanoseconds(50040), "WIL40"}};
    for (const auto& c : clocks) {
        // Converts the nanoseconds to the clock's own duration before adding them. With 123456789
        // ns, modulo 10 000 gives 6789; with 50040 ns it gives 40, shown without the leading zero.
        const TimePoint tp = base + std::chrono::duration_cast<TimePoint::duration>(c.extra);
        // The code reads the program clock, so a fixed clock is set for each case. It is reset
        // with an empty function once the loop ends.
        clock::setForTest([tp] { return tp; });
        EXPECT_EQ(buatKodeWilayah("東京 —!"), c.want);
    }
    clock::setForTest({});
    // With the real clock the suffix cannot be known, so only its shape is checked: one to four
    // digits with no leading zero, or a lone 0.
    EXPECT_TRUE(std::regex_match(buatKodeWilayah("Ü. é"), std::regex("WIL[1-9][0-9]{0,3}|WIL0")));

    // Saving without a code stores the generated one; a second name reducing to the same
    // characters updates the first region.
    ASSERT_TRUE(SaveWilayah(*store, wil("", "  Kec. Bintaro 2 ", 1)));
    const int64_t id = idOf("WILKECBINTARO2");
    ASSERT_GT(id, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE id = ? AND nama = 'Kec. Bintaro 2'", {id}), 1);
    // "KEC BINTARO-2" reduces to the same WILKECBINTARO2. The save therefore updates and renames
    // the existing region instead of adding a second one.
    ASSERT_TRUE(SaveWilayah(*store, wil("", "KEC BINTARO-2", 1)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE id = ? AND nama = 'KEC BINTARO-2'", {id}), 1);
}

TEST_F(Regions, UpsertRenamesAndKeepsIdAndCustomers) {
    {
        test::ClockGuard clk(2025, 1, 1, 7, 0, 0);
        ASSERT_TRUE(SaveWilayah(*store, wil("JKT", "Jakarta", 1)));
    }
    const int64_t id = idOf("JKT");
    customer("C1", "JKT");
    test::ClockGuard clk(2025, 2, 2, 8, 0, 0);
    auto w = wil("jkt", "DKI Jakarta", 1);
    // The id sent with the record plays no part. The region is matched by code in any letter case,
    // and it keeps its id, its stored code "JKT" and its created_at.
    w.ID = 5555;
    ASSERT_TRUE(SaveWilayah(*store, w));
    EXPECT_EQ(idOf("JKT"), id);
    auto row = sql().queryRow("SELECT kode, nama, DATE_FORMAT(created_at,'%Y-%m-%d %H:%i:%s') FROM wilayah WHERE id = ?", {id});
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->str(0), "JKT");
    EXPECT_EQ((*row)->str(1), "DKI Jakarta");
    EXPECT_EQ((*row)->str(2), "2025-01-01 07:00:00");
    // The customer saved before the rename still points at the same id, so it follows the renamed
    // region.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pelanggan WHERE kode = 'C1' AND wilayah_id = ?", {id}), 1);
}

TEST_F(Regions, RegionCannotMoveUnderItself) {
    ASSERT_TRUE(SaveWilayah(*store, wil("A", "Atas", 1)));
    ASSERT_TRUE(SaveWilayah(*store, wil("B", "Bawah", 2, idOf("A"))));
    const std::string want = "induk wilayah tidak boleh wilayah ini sendiri atau sub-wilayahnya";
    // Level 3 under the level-2 B passes the one-level rule. The save is refused only because B
    // already lies below A.
    auto r = SaveWilayah(*store, wil("A", "Atas", 3, idOf("B")));  // under its own sub-region
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, want);
    // B at level 3 under itself, which is level 2, would also pass the level rule. Only the
    // self-parent check refuses it.
    r = SaveWilayah(*store, wil("B", "Bawah", 3, idOf("B")));  // under itself
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, want);
    // Both refused saves leave the level and parent of A and B unchanged.
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE kode = 'A' AND level = 1 AND parent_id IS NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah WHERE kode = 'B' AND level = 2 AND parent_id = ?", {idOf("A")}), 1);
    // Moving under an unrelated region is fine.
    ASSERT_TRUE(SaveWilayah(*store, wil("C", "Lain", 2)));
    // C is not below A and sits one level above the new level 3, so the move is accepted.
    ASSERT_TRUE(SaveWilayah(*store, wil("A", "Atas", 3, idOf("C"))));
}

// The expected list is sorted by level. Within a level, regions without a parent come before those
// with one, and the rest follow parent name, as the ZZ, SRG and BDG entries show.
TEST_F(Regions, ListingOrderParentAndActiveCustomers) {
    ASSERT_TRUE(SaveWilayah(*store, wil("JABAR", "Jawa Barat", 1)));
    ASSERT_TRUE(SaveWilayah(*store, wil("BANTEN", "Banten", 1)));
    ASSERT_TRUE(SaveWilayah(*store, wil("BDG", "Bandung", 2, idOf("JABAR"))));
    ASSERT_TRUE(SaveWilayah(*store, wil("SRG", "Serang", 2, idOf("BANTEN"))));
    ASSERT_TRUE(SaveWilayah(*store, wil("ZZ", "Zona Bebas", 2)));
    ASSERT_TRUE(SaveWilayah(*store, wil("CBR", "Cibiru", 3, idOf("BDG"))));
    customer("C1", "BDG");
    customer("C2", "BDG");
    customer("C3", "BDG", false);
    customer("C4", "CBR");

    auto l = ListWilayah(*store);
    ASSERT_TRUE(l);
    struct Want {
        std::string kode, parent;
        int level;
        int64_t jumlah;
    };
    const std::vector<Want> want = {{"BANTEN", "", 1, 0}, {"JABAR", "", 1, 0},  // a region's count is its own
                                    {"ZZ", "", 2, 0},     {"SRG", "Banten", 2, 0},
                                    {"BDG", "Jawa Barat", 2, 2},  // active customers placed directly only
                                    {"CBR", "Bandung", 3, 1}};
    ASSERT_EQ(l->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ((*l)[i].Kode, want[i].kode) << i;
        EXPECT_EQ((*l)[i].ParentNama, want[i].parent) << want[i].kode;
        EXPECT_EQ((*l)[i].Level, want[i].level) << want[i].kode;
        EXPECT_EQ((*l)[i].JumlahPelanggan, want[i].jumlah) << want[i].kode;
    }
    // A region with a NULL parent is read back with ParentID 0 and an empty ParentNama.
    EXPECT_EQ((*l)[0].ParentID, 0);
    EXPECT_EQ((*l)[4].ParentID, idOf("JABAR"));
    // Fixes the JSON field names and their order, including parentId 0 for a top-level region.
    EXPECT_EQ(toJSON((*l)[0]).dump(), fmt::format(R"({{"id":{},"kode":"BANTEN","nama":"Banten","level":1,)"
                                                  R"("parentId":0,"parentNama":"","jumlahPelanggan":0}})",
                                                  idOf("BANTEN")));
}

TEST_F(Regions, DeleteRefusedWhileCustomersAreInOrBelow) {
    ASSERT_TRUE(SaveWilayah(*store, wil("JABAR", "Jawa Barat", 1)));
    ASSERT_TRUE(SaveWilayah(*store, wil("BDG", "Bandung", 2, idOf("JABAR"))));
    ASSERT_TRUE(SaveWilayah(*store, wil("CBR", "Cibiru", 3, idOf("BDG"))));
    ASSERT_TRUE(SaveWilayah(*store, wil("SOLO", "Solo", 1)));
    // Every customer here is deactivated, which shows that deactivated customers still count when
    // a deletion is refused.
    customer("C1", "SOLO", false);
    customer("C2", "SOLO", false);
    customer("C3", "CBR", false);

    struct Case {
        std::string kode, want;
    };
    const Case cases[] = {
        {"TIDAK-ADA", "wilayah tidak ditemukan"},
        {"SOLO", "masih dipakai 2 pelanggan. Pindahkan pelanggan dulu sebelum menghapus wilayah ini"},  // inactive count
        {"CBR", "masih dipakai 1 pelanggan. Pindahkan pelanggan dulu sebelum menghapus wilayah ini"},
        {"JABAR", "masih dipakai 1 pelanggan. Pindahkan pelanggan dulu sebelum menghapus wilayah ini"},  // two levels down
    };
    // Every case must fail with its exact message. The region count afterwards confirms that
    // nothing was removed.
    for (const auto& c : cases) {
        auto r = DeleteWilayah(*store, c.kode);
        ASSERT_FALSE(r) << c.kode;
        EXPECT_EQ(r.error().msg, c.want) << c.kode;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah"), 4);

    // Once the customer has moved, the region goes together with everything below it.
    Pelanggan p;
    p.Kode = "C3";
    p.Nama = "Pindah";
    p.WilayahKode = "SOLO";
    ASSERT_TRUE(SavePelanggan(*store, p));
    // The code is matched in any letter case. Deleting JABAR also removes BDG and CBR below it,
    // leaving only SOLO.
    ASSERT_TRUE(DeleteWilayah(*store, "jabar"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM wilayah"), 1);
    // Checks that no customer is left pointing at a region id that no longer exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pelanggan p LEFT JOIN wilayah w ON w.id = p.wilayah_id "
                    "WHERE p.wilayah_id IS NOT NULL AND w.id IS NULL"),
              0);
}

}  // namespace
}  // namespace kel
