// Returns: stock direction and ledger type per kind, totals, numbering per kind, listing.
#include <gtest/gtest.h>

#include "purchasing_fixture.hpp"
#include "store/retur.hpp"

namespace kel {
namespace {

using test::PurchasingDB;

class Retur : public PurchasingDB {
protected:
    ReturDetail detail(const std::string& id) {
        auto d = GetReturDetail(*store, id);
        EXPECT_TRUE(d && *d) << id;
        return d && *d ? **d : ReturDetail{};
    }
};

ReturItem item(std::string kode, double qty, double harga, double totalSent = 0) {
    std::string nama = "Barang " + kode;
    return ReturItem{std::move(kode), std::move(nama), qty, harga, totalSent};
}

TEST_F(Retur, StockMovesByKindWithItsLedgerType) {
    product("R-1", "Produk Satu", 10);
    product("R-2", "Produk Dua", 1);
    struct Case {
        const char* name;
        const char* tipe;
        const char* kode;
        double qty;
        double wantStok;
        double wantDelta;
        const char* wantRef;
    };
    const std::vector<Case> cases = {
        {"sales return brings goods back", "PENJUALAN", "R-1", 2, 12, 2, "RETUR_PENJUALAN"},
        {"purchase return below zero", "PEMBELIAN", "R-2", 3, -2, -3, "RETUR_PEMBELIAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto no = std::string(c.tipe) == "PENJUALAN"
                      ? CreateReturPenjualan(*store, "TRX-X", "Sari", "rusak", {item(c.kode, c.qty, 1000)})
                      : CreateReturPembelian(*store, "PB-X", "Sari", "rusak", {item(c.kode, c.qty, 1000)});
        ASSERT_TRUE(no) << no.error().msg;
        EXPECT_EQ(no->rfind(std::string(c.tipe) + "-", 0), 0u) << *no;
        EXPECT_DOUBLE_EQ(stok(c.kode), c.wantStok);
        const auto rows = ledger(*no);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].kode, c.kode);
        EXPECT_DOUBLE_EQ(rows[0].delta, c.wantDelta);
        EXPECT_DOUBLE_EQ(rows[0].saldo, c.wantStok);
        EXPECT_EQ(rows[0].refType, c.wantRef);
        EXPECT_EQ(rows[0].catatan, std::string("Retur ") + c.tipe);
        const auto d = detail(*no);
        EXPECT_EQ(d.Tipe, c.tipe);
        EXPECT_EQ(d.Kasir, "Sari");
        EXPECT_EQ(d.Alasan, "rusak");
    }
}

TEST_F(Retur, TotalsAreComputedWhateverThePageSends) {
    product("R-A", "Apel", 10);
    product("R-B", "Belimbing", 10);
    auto no = CreateReturPenjualan(*store, "", "", "salah kirim", {item("R-B", 2, 5000, 1), item("R-A", 1, 2500, 999999)});
    ASSERT_TRUE(no) << no.error().msg;
    const auto d = detail(*no);
    EXPECT_DOUBLE_EQ(d.Total, 12500);
    EXPECT_EQ(d.RefID, "");
    ASSERT_EQ(d.ItemsList.size(), 2u);
    // Lines come by name.
    EXPECT_EQ(d.ItemsList[0].Kode, "R-A");
    EXPECT_DOUBLE_EQ(d.ItemsList[0].Total, 2500);
    EXPECT_EQ(d.ItemsList[1].Kode, "R-B");
    EXPECT_DOUBLE_EQ(d.ItemsList[1].Total, 10000);
    EXPECT_EQ(d.Items, 0);  // counted in lists only
}

TEST_F(Retur, EmptyReturnIsRefusedAndWritesNothing) {
    for (const char* tipe : {"PENJUALAN", "PEMBELIAN"}) {
        SCOPED_TRACE(tipe);
        auto r = CreateRetur(*store, tipe, "TRX-1", "Sari", "", {});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, "minimal satu item retur");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), 0);
}

TEST_F(Retur, LineWithoutProductIsKeptButMovesNoStock) {
    product("R-1", "Produk Satu", 10);
    auto no = CreateReturPembelian(*store, "", "", "", {item("TIDAK-ADA", 4, 100), item("R-1", 1, 100)});
    ASSERT_TRUE(no) << no.error().msg;
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur_item WHERE retur_id = ?", {*no}), 2);
    EXPECT_DOUBLE_EQ(stok("R-1"), 9);
    const auto rows = ledger(*no);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kode, "R-1");
    EXPECT_DOUBLE_EQ(detail(*no).Total, 500);
}

TEST_F(Retur, FailureOnALineLeavesNoReturnBehind) {
    product("R-1", "Produk Satu", 10);
    product("R-2", "Produk Dua", 10);
    failLedgerFor("R-2");
    auto r = CreateReturPenjualan(*store, "", "", "", {item("R-1", 1, 100), item("R-2", 1, 100)});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().msg.find("mutasi ditolak uji"), std::string::npos) << r.error().msg;
    EXPECT_DOUBLE_EQ(stok("R-1"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur_item"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), 0);
}

TEST_F(Retur, SalesReturnLeavesTheSaleItsCustomerAndTheOutboxAlone) {
    exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, pelanggan_id, pelanggan_nama, metode, subtotal, "
         "total, bayar, status, cara_bayar, jatuh_tempo, dibayar) "
         "SELECT 'TRX-20250115-0001','TRX-20250115-0001','2025-01-15 09:00:00','2025-01-15','Sari','Pagi', id, nama, "
         "'KREDIT', 50000, 50000, 10000, 'SELESAI', 'KREDIT', '2025-02-15', 10000 FROM pelanggan WHERE kode = 'PL-0001'");
    exec("INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total) "
         "VALUES ('TRX-20250115-0001','001234','Mi',3500,2,7000)");
    exec("INSERT INTO sync_outbox (trx_id, no, payload, dibuat) "
         "VALUES ('TRX-20250115-0001','TRX-20250115-0001','{}','2025-01-15 09:00:00')");
    auto snapshot = [&] {
        auto r = store->DB().queryRow(
            "SELECT CONCAT_WS('|', p.total, p.bayar, p.dibayar, p.status, p.cara_bayar, p.jatuh_tempo, "
            "(SELECT COUNT(*) FROM penjualan_item WHERE penjualan_id = p.id), "
            "(SELECT SUM(qty) FROM penjualan_item WHERE penjualan_id = p.id), "
            "(SELECT COUNT(*) FROM pembayaran_piutang WHERE penjualan_id = p.id), "
            "(SELECT poin FROM pelanggan WHERE id = p.pelanggan_id), "
            "(SELECT COUNT(*) FROM mutasi_poin), (SELECT COUNT(*) FROM sync_outbox)) "
            "FROM penjualan p WHERE p.id = 'TRX-20250115-0001'");
        EXPECT_TRUE(r && *r);
        return r && *r ? (*r)->str(0) : std::string();
    };
    const std::string before = snapshot();
    ASSERT_FALSE(before.empty());
    const double stokAwal = stok("001234");
    auto no = CreateReturPenjualan(*store, "TRX-20250115-0001", "Sari", "kemasan rusak", {item("001234", 2, 3500)});
    ASSERT_TRUE(no) << no.error().msg;
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(stok("001234"), stokAwal + 2);
    EXPECT_EQ(detail(*no).RefID, "TRX-20250115-0001");
}

TEST_F(Retur, RunningNumbersAreUniquePerKind) {
    product("R-1", "Produk Satu", 100);
    test::ClockGuard clk(2025, 1, 15);
    struct Step {
        const char* tipe;
        const char* want;
    };
    const std::vector<Step> steps = {
        {"PEMBELIAN", "PEMBELIAN-20250115-0001"},
        {"PENJUALAN", "PENJUALAN-20250115-0001"},
        // A purchase return after a sales return on the same day must not repeat a number.
        {"PEMBELIAN", "PEMBELIAN-20250115-0002"},
        {"PEMBELIAN", "PEMBELIAN-20250115-0003"},
        {"PENJUALAN", "PENJUALAN-20250115-0002"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.want);
        auto no = CreateRetur(*store, s.tipe, "", "", "", {item("R-1", 1, 1)});
        ASSERT_TRUE(no) << no.error().msg;
        EXPECT_EQ(*no, s.want);
    }
    clk.set(2025, 1, 16);
    exec("INSERT INTO retur (id, no, waktu, tanggal, tipe, created_at) VALUES ('PENJUALAN-20250116-9999',"
         "'PENJUALAN-20250116-9999','2025-01-16 08:00:00','2025-01-16','PENJUALAN','2025-01-16 08:00:00')");
    for (const char* want : {"PENJUALAN-20250116-10000", "PENJUALAN-20250116-10001"}) {
        auto no = CreateReturPenjualan(*store, "", "", "", {item("R-1", 1, 1)});
        ASSERT_TRUE(no) << no.error().msg;
        EXPECT_EQ(*no, want);
    }
}

TEST_F(Retur, ListingIsByKindAndDayNewestFirst) {
    product("R-1", "Produk Satu", 100);
    test::ClockGuard clk(2025, 1, 15, 9, 0, 0);
    auto j1 = CreateReturPenjualan(*store, "TRX-1", "Sari", "a", {item("R-1", 1, 100), item("R-1", 2, 100)});
    auto b1 = CreateReturPembelian(*store, "PB-1", "Sari", "b", {item("R-1", 1, 100)});
    clk.set(2025, 1, 15, 10, 0, 0);
    auto j2 = CreateReturPenjualan(*store, "TRX-2", "", "c", {item("R-1", 1, 100)});
    clk.set(2025, 1, 16, 9, 0, 0);
    auto j3 = CreateReturPenjualan(*store, "", "", "d", {item("R-1", 1, 100)});
    ASSERT_TRUE(j1 && b1 && j2 && j3);

    struct Case {
        const char* tipe;
        const char* tanggal;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"PENJUALAN", "", {*j3, *j2, *j1}},
        {"PENJUALAN", "2025-01-15", {*j2, *j1}},
        {"PEMBELIAN", "", {*b1}},
        {"PEMBELIAN", "2025-01-16", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipe) + " " + c.tanggal);
        auto list = ListRetur(*store, c.tipe, c.tanggal);
        ASSERT_TRUE(list) << list.error().msg;
        std::vector<std::string> got;
        for (const auto& r : *list) got.push_back(r.ID);
        EXPECT_EQ(got, c.want);
    }
    auto list = ListRetur(*store, "PENJUALAN", "2025-01-15");
    ASSERT_TRUE(list && list->size() == 2);
    const auto& r = list->back();
    EXPECT_EQ(r.Items, 2);
    EXPECT_DOUBLE_EQ(r.Total, 300);
    EXPECT_EQ(r.RefID, "TRX-1");
    EXPECT_EQ(r.Kasir, "Sari");
    EXPECT_EQ(r.Alasan, "a");
    EXPECT_EQ(r.Tipe, "PENJUALAN");

    auto none = GetReturDetail(*store, "PENJUALAN-20990101-0001");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace kel
