// Stock counts: snapshot, entered counts and their values, approval against stock moved since.
#include <gtest/gtest.h>

#include "purchasing_fixture.hpp"
#include "store/opname.hpp"

namespace kel {
namespace {

using test::PurchasingDB;

// Four products of our own: three active, one inactive.
class Opname : public PurchasingDB {
protected:
    // Starts from an empty product table, so every count sees only these four products.
    void SetUp() override {
        PurchasingDB::SetUp();
        exec("DELETE FROM produk");
        // Cabe Rawit 10 Kg at 2500, Apel Malang 5 at 8000, Bawang Merah 3 inactive, and Durian
        // Montong 7 at 50000.
        product("P-CABE", "Cabe Rawit", 10, 2500, true, "Kg");
        product("P-APEL", "Apel Malang", 5, 8000);
        product("P-BAWANG", "Bawang Merah", 3, 30000, false);
        product("P-DURIAN", "Durian Montong", 7, 50000);
    }
    // Fails the test when the count is missing, but returns an empty detail so the caller can go
    // on.
    OpnameDetail detail(const std::string& id) {
        auto d = GetOpnameDetail(*store, id);
        EXPECT_TRUE(d && *d) << id;
        return d && *d ? **d : OpnameDetail{};
    }
    int64_t lineId(const std::string& id, const std::string& kode) {
        return count("SELECT id FROM opname_item WHERE opname_id = ? AND kode = ?", {id, kode});
    }
    std::string open() {
        auto no = CreateOpname(*store, "GUDANG", "hitung bulanan");
        EXPECT_TRUE(no) << no.error().msg;
        return no ? *no : "";
    }
};

TEST_F(Opname, OpeningSnapshotsActiveProductsByName) {
    test::ClockGuard clk(2025, 1, 15, 8, 0, 0);
    const std::string id = open();
    EXPECT_EQ(id, "OP-20250115-0001");
    const auto d = detail(id);
    EXPECT_EQ(d.Status, "BERJALAN");
    EXPECT_EQ(d.Lokasi, "GUDANG");
    EXPECT_EQ(d.Catatan, "hitung bulanan");
    EXPECT_EQ(d.ItemCount, 0);  // counted in lists only
    ASSERT_EQ(d.Items.size(), 3u);
    // Sorted by name, with inactive Bawang left out; each line starts with its physical count
    // equal to its system stock.
    const std::vector<std::pair<std::string, double>> want = {{"P-APEL", 5}, {"P-CABE", 10}, {"P-DURIAN", 7}};
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].first);
        EXPECT_EQ(d.Items[i].Kode, want[i].first);
        EXPECT_DOUBLE_EQ(d.Items[i].StokSistem, want[i].second);
        EXPECT_DOUBLE_EQ(d.Items[i].StokFisik, want[i].second);
        EXPECT_DOUBLE_EQ(d.Items[i].Selisih, 0);
        EXPECT_DOUBLE_EQ(d.Items[i].SelisihNilai, 0);
    }
    // Items[1] is Cabe Rawit, the only product counted in Kg.
    EXPECT_EQ(d.Items[1].Satuan, "Kg");
    EXPECT_EQ(d.Items[1].Nama, "Cabe Rawit");
    // Opening moves no stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), 0);

    // An empty location is kept empty; with no active product the count has no lines (null list).
    exec("UPDATE produk SET aktif = 0");
    auto empty = CreateOpname(*store, "", "");
    ASSERT_TRUE(empty) << empty.error().msg;
    // The running number continues the day's sequence even though this count has no lines.
    EXPECT_EQ(*empty, "OP-20250115-0002");
    const auto e = detail(*empty);
    EXPECT_EQ(e.Lokasi, "");
    EXPECT_TRUE(e.Items.empty());
    EXPECT_TRUE(toJSON(e)["items"].is_null());
}

TEST_F(Opname, EnteredCountsKeepDifferenceAndValueAtThePurchasePrice) {
    const std::string id = open();
    struct Case {
        const char* kode;
        double fisik;
        double wantSelisih;
        double wantNilai;
    };
    // Cabe 7 − 10 = −3, times 2500 = −7500. Apel 7 − 5 = 2, times 8000 = 16000. Cabe again at 12
    // gives +2, times 2500 = 5000.
    const std::vector<Case> cases = {
        {"P-CABE", 7, -3, -7500},
        {"P-APEL", 7, 2, 16000},
        {"P-CABE", 12, 2, 5000},  // entering again replaces the earlier count
        {"P-CABE", 7, -3, -7500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kode) + " " + std::to_string(c.fisik));
        ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, c.kode), c.fisik));
        const auto d = detail(id);
        bool seen = false;
        for (const auto& it : d.Items) {
            if (it.Kode != c.kode) continue;
            seen = true;
            EXPECT_DOUBLE_EQ(it.StokFisik, c.fisik);
            EXPECT_DOUBLE_EQ(it.Selisih, c.wantSelisih);
            EXPECT_DOUBLE_EQ(it.SelisihNilai, c.wantNilai);
        }
        EXPECT_TRUE(seen);
    }
    // Entering counts moves no stock; an id that matches no line is no error.
    EXPECT_DOUBLE_EQ(stok("P-CABE"), 10);
    // A line id that matches nothing is accepted and changes nothing.
    EXPECT_TRUE(UpdateOpnameItem(*store, 987654321, 4));

    // The list sums quantity differences, not values: -3 + 2 = -1.
    auto list = ListOpname(*store);
    ASSERT_TRUE(list) << list.error().msg;
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].ID, id);
    EXPECT_EQ((*list)[0].ItemCount, 3);
    // Cabe −3, Apel +2 and Durian 0 sum to −1, across all 3 lines.
    EXPECT_DOUBLE_EQ((*list)[0].TotalSelisih, -1);
}

TEST_F(Opname, AnEmptyCountLeavesTheStockWhileZeroEmptiesIt) {
    const std::string id = open();
    struct Case {
        const char* name;
        const char* kode;
        std::optional<double> fisik;  // none: the field left empty
        double wantFisik, wantSelisih;
    };
    // Typing 0 gives Cabe 0 − 10 = −10. Emptying the field puts the physical count back to the
    // system stock, so the difference is 0.
    const std::vector<Case> cases = {
        {"0 typed: nothing on the shelf", "P-CABE", 0, 0, -10},
        {"counted", "P-APEL", 7, 7, 2},
        {"then the field emptied again", "P-APEL", std::nullopt, 5, 0},
        {"never counted and emptied", "P-DURIAN", std::nullopt, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.kode);
        ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, c.kode), c.fisik));
        for (const auto& it : detail(id).Items) {
            if (it.Kode != c.kode) continue;
            EXPECT_DOUBLE_EQ(it.StokFisik, c.wantFisik);
            EXPECT_DOUBLE_EQ(it.Selisih, c.wantSelisih);
            // The value is checked only where the difference is zero, since it must then be zero
            // too.
            if (c.wantSelisih == 0) {
                EXPECT_DOUBLE_EQ(it.SelisihNilai, 0);
            }
        }
    }
    // Only Cabe has a difference, so approval writes exactly one ledger row and leaves the others
    // alone.
    ASSERT_TRUE(FinalizeOpname(*store, id));
    EXPECT_DOUBLE_EQ(stok("P-CABE"), 0);
    EXPECT_DOUBLE_EQ(stok("P-APEL"), 5);
    EXPECT_DOUBLE_EQ(stok("P-DURIAN"), 7);
    const auto rows = ledger(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kode, "P-CABE");
}

TEST_F(Opname, ApprovalAppliesDifferencesToStockMovedSinceTheSnapshot) {
    const std::string id = open();
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-CABE"), 7));  // 10 -> 7: -3
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-APEL"), 7));  // 5 -> 7: +2
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-DURIAN"), 7));  // unchanged
    // Two units of cabe are sold after the snapshot.
    ASSERT_TRUE(test::tillSale(*store, "TRX-1", {{"P-CABE", 2}}));
    ASSERT_DOUBLE_EQ(stok("P-CABE"), 8);

    // Approval adds each difference to the current stock: Cabe 8 − 3 = 5, not the counted 7, and
    // Apel 5 + 2 = 7.
    ASSERT_TRUE(FinalizeOpname(*store, id));
    EXPECT_DOUBLE_EQ(stok("P-CABE"), 5);
    EXPECT_DOUBLE_EQ(stok("P-APEL"), 7);
    EXPECT_DOUBLE_EQ(stok("P-DURIAN"), 7);
    const auto rows = ledger(id);
    ASSERT_EQ(rows.size(), 2u);
    struct Want {
        const char* kode;
        double delta;
        double saldo;
    };
    // Lines are applied in the order of the count, which is by name.
    const Want want[] = {{"P-APEL", 2, 7}, {"P-CABE", -3, 5}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(want[i].kode);
        EXPECT_EQ(rows[i].kode, want[i].kode);
        EXPECT_DOUBLE_EQ(rows[i].delta, want[i].delta);
        EXPECT_DOUBLE_EQ(rows[i].saldo, want[i].saldo);
        EXPECT_EQ(rows[i].refType, "OPNAME");
        EXPECT_EQ(rows[i].catatan, "Stok opname " + id);
    }
    EXPECT_EQ(detail(id).Status, "SELESAI");

    // Approving again reports nothing and changes nothing.
    ASSERT_TRUE(FinalizeOpname(*store, id));
    EXPECT_DOUBLE_EQ(stok("P-CABE"), 5);
    EXPECT_EQ(ledger(id).size(), 2u);

    // A line of an approved count keeps the difference that was applied.
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-CABE"), 1));
    // The entry is accepted, but the stored difference stays at the −3 already applied.
    EXPECT_DOUBLE_EQ(num("SELECT selisih FROM opname_item WHERE id = ?", {lineId(id, "P-CABE")}), -3);
}

TEST_F(Opname, ApprovalWithoutEntriesOnlyClosesTheCount) {
    const std::string id = open();
    ASSERT_TRUE(FinalizeOpname(*store, id));
    EXPECT_EQ(detail(id).Status, "SELESAI");
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), 0);
    EXPECT_DOUBLE_EQ(stok("P-CABE"), 10);

    // A missing count is an error on approval, but a successful empty result when read.
    auto missing = FinalizeOpname(*store, "OP-20990101-0001");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().msg, "stok opname tidak ditemukan");
    auto none = GetOpnameDetail(*store, "OP-20990101-0001");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
}

TEST_F(Opname, ProductGoneBeforeEntryOrApprovalIsSkipped) {
    const std::string id = open();
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-APEL"), 9));  // +4
    // Durian is deleted after the snapshot.
    exec("DELETE FROM produk WHERE kode = 'P-DURIAN'");
    // The entry still works; without a product the value is 0.
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-DURIAN"), 5));
    // 5 − 7 = −2 from the snapshot. The value is 0 because there is no product left to price it.
    EXPECT_DOUBLE_EQ(num("SELECT selisih FROM opname_item WHERE id = ?", {lineId(id, "P-DURIAN")}), -2);
    EXPECT_DOUBLE_EQ(num("SELECT selisih_nilai FROM opname_item WHERE id = ?", {lineId(id, "P-DURIAN")}), 0);
    // Approval skips Durian and applies only Apel.
    ASSERT_TRUE(FinalizeOpname(*store, id));
    EXPECT_DOUBLE_EQ(stok("P-APEL"), 9);
    const auto rows = ledger(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kode, "P-APEL");
}

TEST_F(Opname, ApprovalFailingOnALineLeavesStockAndStatusUntouched) {
    const std::string id = open();
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-APEL"), 1));
    ASSERT_TRUE(UpdateOpnameItem(*store, lineId(id, "P-CABE"), 1));
    // The trigger refuses Cabe's ledger row.
    failLedgerFor("P-CABE");
    // Apel, first by name, is applied before Cabe fails, yet everything rolls back: Apel's stock
    // stays at 5 and the status stays open.
    auto r = FinalizeOpname(*store, id);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().msg.find("mutasi ditolak uji"), std::string::npos) << r.error().msg;
    EXPECT_DOUBLE_EQ(stok("P-APEL"), 5);
    EXPECT_EQ(ledger(id).size(), 0u);
    EXPECT_EQ(detail(id).Status, "BERJALAN");
}

TEST_F(Opname, ListShowsNewestFirstWithLineCounts) {
    test::ClockGuard clk(2025, 1, 15, 8, 0, 0);
    const std::string a = open();
    clk.set(2025, 1, 16, 8, 0, 0);
    // With Apel inactive, the second count snapshots only 2 lines.
    exec("UPDATE produk SET aktif = 0 WHERE kode = 'P-APEL'");
    const std::string b = open();
    auto list = ListOpname(*store);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // The newest count comes first, and each count keeps its own line count.
    EXPECT_EQ((*list)[0].ID, b);
    EXPECT_EQ((*list)[0].ItemCount, 2);
    EXPECT_EQ((*list)[1].ID, a);
    EXPECT_EQ((*list)[1].ItemCount, 3);
    EXPECT_EQ((*list)[1].Status, "BERJALAN");
    EXPECT_EQ((*list)[1].Tanggal.substr(0, 10), "2025-01-15");
}

}  // namespace
}  // namespace kel
