// Returns: bounded by the document they name (its products, what it holds less earlier returns, its
// prices), stock direction and ledger type per kind, totals, numbering per kind, listing.
#include <gtest/gtest.h>

#include "common/text.hpp"
#include "purchasing_fixture.hpp"
#include "store/retur.hpp"

namespace kel {
namespace {

using test::PurchasingDB;

class Retur : public PurchasingDB {
protected:
    // Same pattern as the purchase tests. A missing or failed detail becomes a default ReturDetail
    // after recording the failure.
    ReturDetail detail(const std::string& id) {
        auto d = GetReturDetail(*store, id);
        EXPECT_TRUE(d && *d) << id;
        return d && *d ? **d : ReturDetail{};
    }
};

// A line as the page sends it: its name and price are the page's guess, which the store replaces.
ReturItem item(std::string kode, double qty, double harga = 1, double totalSent = 0) {
    // "diketik" marks a name the store must replace. The default total of 0 stands for a page that
    // sends no total.
    return ReturItem{std::move(kode), "diketik", qty, harga, totalSent};
}

TEST_F(Retur, EachLineIsAProductOfTheDocumentWithinWhatIsLeftOfIt) {
    test::ClockGuard clk(2025, 1, 15);
    product("SBN", "Sabun", 10, 2000);
    product("SHP", "Sampo", 10, 8000);
    product("MGR", "Minyak Goreng", 10, 15000);
    product("BRS", "Beras", 100, 12000);
    // The third value of a sold line is its line total: SBN is 3 units for 11100, so 3700 each.
    storedSale("TRX-20250115-0001", {{"SBN", 3, 11100}, {"SHP", 1, 9500}});
    const std::string po = receivedPurchase({{"BRS", 5, 12000}, {"SBN", 4, 2000}});  // BRS 105, SBN 14
    // A DRAFT purchase is inserted directly so that a return against a purchase not yet received
    // can be refused.
    exec("INSERT INTO pembelian (id, no, waktu, tanggal, status, created_at) VALUES "
         "('PB-20250115-0099','PB-20250115-0099','2025-01-15 08:00:00','2025-01-15','DRAFT','2025-01-15 08:00:00')");
    exec("INSERT INTO pembelian_item (pembelian_id, kode, nama, harga, qty, total) "
         "VALUES ('PB-20250115-0099','BRS','Beras',12000,10,120000)");

    struct Case {
        const char* name;
        const char* tipe;
        std::string ref;
        std::vector<ReturItem> items;
        const char* wantErr;  // nullptr: recorded
        const char* kode;     // the product whose stock is checked
        double wantStok;      // its stock afterwards (unchanged when refused)
        double wantTotal;     // the return's value when recorded
    };
    const std::string trx = "TRX-20250115-0001";
    // Cases run in order on shared state, so each later case sees the earlier returns. The first
    // takes 2 of 3 SBN at 3700 each (7400), ignoring the sent price of 1. Later SBN cases have 1
    // left, and lines of one product are summed whatever the letters of their codes. A refused
    // case leaves all stock as it was, including valid lines in the same request. The purchase
    // cases return BRS at the purchase's 12000, so 2 units give 24000 and stock goes from 105 to
    // 103.
    const std::vector<Case> cases = {
        {"two of three sold come back, at the sale's price", "PENJUALAN", trx, {item("SBN", 2, 1)}, nullptr, "SBN", 16,
         7400},
        {"a second return may take only what is left", "PENJUALAN", trx, {item("SBN", 2)},
         "retur Sabun melebihi yang bisa dikembalikan: maks 1 (terjual 3, sudah diretur 2)", "SBN", 16, 0},
        {"two lines of one product count together", "PENJUALAN", trx, {item("SBN", 1), item("sbn", 1)},
         "retur Sabun melebihi yang bisa dikembalikan: maks 1 (terjual 3, sudah diretur 2)", "SBN", 16, 0},
        {"the last one, its code in other letters", "PENJUALAN", "  " + trx + " ", {item("sbn", 1)}, nullptr, "SBN",
         17, 3700},
        {"a sale that does not exist", "PENJUALAN", "TRX-TIDAK-ADA", {item("MGR", 20)}, "No. struk tidak ditemukan",
         "MGR", 10, 0},
        {"no reference at all", "PENJUALAN", " ", {item("SBN", 1)}, "No. struk wajib diisi", "SBN", 17, 0},
        {"a product the sale did not sell", "PENJUALAN", trx, {item("SHP", 1), item("Minyak Goreng", 20)},
         "Minyak Goreng (baris 2) tidak ada di struk TRX-20250115-0001", "SHP", 10, 0},
        {"a purchase that does not exist", "PEMBELIAN", "PB-NOPE", {item("BRS", 500)}, "No. PO tidak ditemukan", "BRS",
         105, 0},
        {"a purchase not received yet", "PEMBELIAN", "PB-20250115-0099", {item("BRS", 1)},
         "PO PB-20250115-0099 belum diterima: belum ada barang yang bisa diretur", "BRS", 105, 0},
        {"a product not on the purchase", "PEMBELIAN", po, {item("MGR", 1)},
         "MGR (baris 1) tidak ada di PO PB-20250115-0001", "MGR", 10, 0},
        {"more than the purchase brought", "PEMBELIAN", po, {item("BRS", 6)},
         "retur Beras melebihi yang bisa dikembalikan: maks 5 (dibeli 5, sudah diretur 0)", "BRS", 105, 0},
        {"goods go back at the purchase's price", "PEMBELIAN", po, {item("BRS", 2, 1)}, nullptr, "BRS", 103, 24000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts taken before the call prove that a refused return adds no return and no
        // ledger row.
        const int64_t returs = count("SELECT COUNT(*) FROM retur");
        const int64_t ledgerRows = count("SELECT COUNT(*) FROM mutasi_stok");
        auto r = CreateRetur(*store, c.tipe, c.ref, "Sari", "rusak", c.items);
        if (c.wantErr) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.wantErr);
            EXPECT_EQ(count("SELECT COUNT(*) FROM retur"), returs);
            EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), ledgerRows);
        } else {
            ASSERT_TRUE(r) << r.error().msg;
            const auto d = detail(*r);
            EXPECT_DOUBLE_EQ(d.Total, c.wantTotal);
            // The reference is stored trimmed, as the case with blanks around the receipt number
            // shows.
            EXPECT_EQ(d.RefID, trim(c.ref));
            // The lines carry the document's code and name, whatever was typed.
            for (const auto& l : d.ItemsList) {
                EXPECT_EQ(l.Kode, c.kode);
                EXPECT_NE(l.Nama, "diketik");
            }
        }
        // Stock is checked on both paths, because a refusal must leave it at its previous value.
        EXPECT_DOUBLE_EQ(stok(c.kode), c.wantStok);
    }
}

TEST_F(Retur, PurchaseReturnNeverTakesStockBelowZero) {
    product("KOPI", "Kopi", 0, 5000);
    const std::string po = receivedPurchase({{"KOPI", 10, 5000}});
    // Received stock is 0 + 10, and selling 8 leaves 2.
    ASSERT_TRUE(test::tillSale(*store, "TRX-20250115-0007", {{"KOPI", 8}}));
    // The purchase brought 10, but only 2 are on hand, so a return of 3 is refused by stock, not
    // by the purchase.
    auto r = CreateReturPembelian(*store, po, "Sari", "kedaluwarsa", {item("KOPI", 3)});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "stok Kopi tinggal 2, tidak cukup untuk retur 3");
    EXPECT_DOUBLE_EQ(stok("KOPI"), 2);
    ASSERT_TRUE(CreateReturPembelian(*store, po, "Sari", "kedaluwarsa", {item("KOPI", 2)}));
    EXPECT_DOUBLE_EQ(stok("KOPI"), 0);
}

TEST_F(Retur, WhatIsLeftOfADocumentAndTheSalesDiscountShare) {
    product("A", "Apel", 20, 3000);
    product("B", "Belimbing", 20, 6000);
    // Subtotal 20 000, a discount of 2 000 over the whole sale (10 % of every line) and PPN 1 980.
    storedSale("TRX-20250115-0002", {{"A", 2, 10000}, {"B", 1, 10000}}, 2000, 1980);
    // This earlier return of one apple makes Diretur 1 in the listing below.
    ASSERT_TRUE(CreateReturPenjualan(*store, "TRX-20250115-0002", "", "", {item("A", 1)}));

    // The reference is trimmed before the sale is looked up.
    auto sisa = ListReturSisa(*store, "PENJUALAN", " TRX-20250115-0002");
    ASSERT_TRUE(sisa) << sisa.error().msg;
    ASSERT_EQ(sisa->size(), 2u);
    const auto& a = (*sisa)[0];
    EXPECT_EQ(a.Kode, "A");
    EXPECT_EQ(a.Nama, "Apel");
    // 10000 over 2 units is 5000, less the 10% discount share, giving 4500. Belimbing is likewise
    // 10000 less 1000, so 9000.
    EXPECT_DOUBLE_EQ(a.Harga, 4500);  // 5 000 less its share of the discount; PPN is not the shop's
    EXPECT_DOUBLE_EQ(a.Qty, 2);
    EXPECT_DOUBLE_EQ(a.Diretur, 1);
    EXPECT_DOUBLE_EQ(a.Sisa, 1);
    EXPECT_DOUBLE_EQ((*sisa)[1].Harga, 9000);
    EXPECT_DOUBLE_EQ((*sisa)[1].Sisa, 1);

    // The kind decides which table the reference is looked up in, so a sale number under PEMBELIAN
    // is not found.
    auto none = ListReturSisa(*store, "PEMBELIAN", "TRX-20250115-0002");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().msg, "No. PO tidak ditemukan");
    auto kind = CreateRetur(*store, "LAINNYA", "TRX-20250115-0002", "", "", {item("A", 1)});
    ASSERT_FALSE(kind);
    EXPECT_EQ(kind.error().msg, "tipe retur harus PENJUALAN atau PEMBELIAN");
}

TEST_F(Retur, StockMovesByKindWithItsLedgerType) {
    product("R-1", "Produk Satu", 10);
    product("R-2", "Produk Dua", 1);
    storedSale("TRX-20250115-0003", {{"R-1", 5, 6000}});
    const std::string po = receivedPurchase({{"R-2", 3, 1000}});  // 4
    struct Case {
        const char* name;
        const char* tipe;
        std::string ref;
        const char* kode;
        double qty;
        double wantStok;
        double wantDelta;
        const char* wantRef;
    };
    // A sales return adds to stock (10 + 2 = 12). A purchase return takes from it (4 - 3 = 1).
    // Each writes one ledger row whose type names the return kind.
    const std::vector<Case> cases = {
        {"sales return brings goods back", "PENJUALAN", "TRX-20250115-0003", "R-1", 2, 12, 2, "RETUR_PENJUALAN"},
        {"purchase return sends them out", "PEMBELIAN", po, "R-2", 3, 1, -3, "RETUR_PEMBELIAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto no = std::string(c.tipe) == "PENJUALAN"
                      ? CreateReturPenjualan(*store, c.ref, "Sari", "rusak", {item(c.kode, c.qty)})
                      : CreateReturPembelian(*store, c.ref, "Sari", "rusak", {item(c.kode, c.qty)});
        ASSERT_TRUE(no) << no.error().msg;
        // The return number starts with its kind followed by a dash.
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
    storedSale("TRX-20250115-0004", {{"R-B", 2, 10000}, {"R-A", 1, 2500}});
    // Prices and totals sent by the page are ignored. The store uses the sale: Belimbing 2 x 5000
    // = 10000 and Apel 1 x 2500, so the total is 12500.
    auto no = CreateReturPenjualan(*store, "TRX-20250115-0004", "", "salah kirim",
                                   {item("R-B", 2, 5, 1), item("R-A", 1, 99, 999999)});
    ASSERT_TRUE(no) << no.error().msg;
    const auto d = detail(*no);
    EXPECT_DOUBLE_EQ(d.Total, 12500);
    EXPECT_EQ(d.RefID, "TRX-20250115-0004");
    ASSERT_EQ(d.ItemsList.size(), 2u);
    // Lines come by name.
    EXPECT_EQ(d.ItemsList[0].Kode, "R-A");
    EXPECT_DOUBLE_EQ(d.ItemsList[0].Harga, 2500);
    EXPECT_DOUBLE_EQ(d.ItemsList[0].Total, 2500);
    EXPECT_EQ(d.ItemsList[1].Kode, "R-B");
    EXPECT_DOUBLE_EQ(d.ItemsList[1].Total, 10000);
    EXPECT_EQ(d.Items, 0);  // counted in lists only
}

TEST_F(Retur, EmptyReturnIsRefusedAndWritesNothing) {
    for (const char* tipe : {"PENJUALAN", "PEMBELIAN"}) {
        SCOPED_TRACE(tipe);
        // Both kinds refuse an empty list before looking up the reference, since "TRX-1" is
        // neither a stored sale nor a purchase here.
        auto r = CreateRetur(*store, tipe, "TRX-1", "Sari", "", {});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, "minimal satu item retur");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), 0);
}

TEST_F(Retur, LineWhoseProductIsGoneIsKeptButMovesNoStock) {
    product("R-1", "Produk Satu", 10);
    // A sale of a code the catalogue no longer has.
    storedSale("TRX-20250115-0005", {{"HILANG", 4, 400}, {"R-1", 1, 100}});
    auto no = CreateReturPenjualan(*store, "TRX-20250115-0005", "", "", {item("HILANG", 4), item("R-1", 1)});
    ASSERT_TRUE(no) << no.error().msg;
    // The line for the missing product is stored and counts in the total (400 + 100 = 500). Only
    // R-1 moves stock, from 10 to 11, with a single ledger row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur_item WHERE retur_id = ?", {*no}), 2);
    EXPECT_DOUBLE_EQ(stok("R-1"), 11);
    const auto rows = ledger(*no);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kode, "R-1");
    EXPECT_DOUBLE_EQ(detail(*no).Total, 500);
}

TEST_F(Retur, FailureOnALineLeavesNoReturnBehind) {
    product("R-1", "Produk Satu", 10);
    product("R-2", "Produk Dua", 10);
    storedSale("TRX-20250115-0006", {{"R-1", 1, 100}, {"R-2", 1, 100}});
    // The ledger write fails on the second line, after the first line has already added to stock
    // inside the return.
    failLedgerFor("R-2");
    auto r = CreateReturPenjualan(*store, "TRX-20250115-0006", "", "", {item("R-1", 1), item("R-2", 1)});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().msg.find("mutasi ditolak uji"), std::string::npos) << r.error().msg;
    // Stock, return header, lines and ledger are all rolled back together.
    EXPECT_DOUBLE_EQ(stok("R-1"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM retur_item"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), 0);
}

TEST_F(Retur, SalesReturnLeavesTheSaleItsCustomerAndTheOutboxAlone) {
    // The sale's customer is taken from the seeded PL-0001 row. If that customer is missing, no
    // sale is inserted and the snapshot comes back empty.
    exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, pelanggan_id, pelanggan_nama, metode, subtotal, "
         "total, bayar, status, cara_bayar, jatuh_tempo, dibayar) "
         "SELECT 'TRX-20250115-0001','TRX-20250115-0001','2025-01-15 09:00:00','2025-01-15','Sari','Pagi', id, nama, "
         "'KREDIT', 50000, 50000, 10000, 'SELESAI', 'KREDIT', '2025-02-15', 10000 FROM pelanggan WHERE kode = 'PL-0001'");
    exec("INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total) "
         "VALUES ('TRX-20250115-0001','001234','Mi',3500,2,7000)");
    exec("INSERT INTO sync_outbox (trx_id, no, payload, dibuat) "
         "VALUES ('TRX-20250115-0001','TRX-20250115-0001','{}','2025-01-15 09:00:00')");
    // The snapshot joins the sale's totals and payment state, its lines and quantities, receivable
    // payments, the customer's points, the points ledger and the outbox into one string. Any
    // change in these shows up as a different string.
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
    // An empty snapshot would mean the sale row was never found, which would make the later
    // comparison meaningless.
    ASSERT_FALSE(before.empty());
    const double stokAwal = stok("001234");
    auto no = CreateReturPenjualan(*store, "TRX-20250115-0001", "Sari", "kemasan rusak", {item("001234", 2)});
    ASSERT_TRUE(no) << no.error().msg;
    // A sales return changes only stock and its own tables. It leaves the sale, debt, points and
    // outbox untouched.
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(stok("001234"), stokAwal + 2);
    EXPECT_EQ(detail(*no).RefID, "TRX-20250115-0001");
}

TEST_F(Retur, RunningNumbersAreUniquePerKind) {
    product("R-1", "Produk Satu", 100);
    storedSale("TRX-20250115-0001", {{"R-1", 50, 50}});
    const std::string po = receivedPurchase({{"R-1", 50, 1}});
    // The clock is pinned after setup, so only the returns below take the numbers on this date.
    test::ClockGuard clk(2025, 1, 15);
    struct Step {
        const char* tipe;
        const char* want;
    };
    // Each kind keeps its own daily counter, so an interleaved sales return does not advance the
    // purchase-return numbers.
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
        const std::string ref = std::string(s.tipe) == "PENJUALAN" ? "TRX-20250115-0001" : po;
        auto no = CreateRetur(*store, s.tipe, ref, "", "", {item("R-1", 1)});
        ASSERT_TRUE(no) << no.error().msg;
        EXPECT_EQ(*no, s.want);
    }
    clk.set(2025, 1, 16);
    // A stored number with counter 9999 makes the next one 10000, so the counter widens past four
    // digits.
    exec("INSERT INTO retur (id, no, waktu, tanggal, tipe, created_at) VALUES ('PENJUALAN-20250116-9999',"
         "'PENJUALAN-20250116-9999','2025-01-16 08:00:00','2025-01-16','PENJUALAN','2025-01-16 08:00:00')");
    // The following number, 10001, shows the highest counter is taken by its numeric value. Taken
    // as text, "9999" sorts after "10000" and would give 10000 again.
    for (const char* want : {"PENJUALAN-20250116-10000", "PENJUALAN-20250116-10001"}) {
        auto no = CreateReturPenjualan(*store, "TRX-20250115-0001", "", "", {item("R-1", 1)});
        ASSERT_TRUE(no) << no.error().msg;
        EXPECT_EQ(*no, want);
    }
}

TEST_F(Retur, ListingIsByKindAndDayNewestFirst) {
    product("R-1", "Produk Satu", 100);
    storedSale("TRX-1", {{"R-1", 10, 1000}});
    storedSale("TRX-2", {{"R-1", 10, 1000}});
    const std::string po = receivedPurchase({{"R-1", 10, 100}});
    test::ClockGuard clk(2025, 1, 15, 9, 0, 0);
    // Two lines of R-1 at the sale's 100 per unit (1000 over 10) give 1 x 100 + 2 x 100 = 300
    // across 2 lines.
    auto j1 = CreateReturPenjualan(*store, "TRX-1", "Sari", "a", {item("R-1", 1), item("R-1", 2)});
    auto b1 = CreateReturPembelian(*store, po, "Sari", "b", {item("R-1", 1)});
    clk.set(2025, 1, 15, 10, 0, 0);
    auto j2 = CreateReturPenjualan(*store, "TRX-2", "", "c", {item("R-1", 1)});
    clk.set(2025, 1, 16, 9, 0, 0);
    auto j3 = CreateReturPenjualan(*store, "TRX-1", "", "d", {item("R-1", 1)});
    ASSERT_TRUE(j1 && b1 && j2 && j3);

    struct Case {
        const char* tipe;
        const char* tanggal;
        std::vector<std::string> want;
    };
    // Lists are filtered by kind and, when given, by day, newest first. An empty kind matches
    // nothing rather than everything.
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
    // The day's list is newest first, so the last entry is the first sales return of that day.
    const auto& r = list->back();
    // Items is the line count that the list fills in. The detail leaves it at 0.
    EXPECT_EQ(r.Items, 2);
    EXPECT_DOUBLE_EQ(r.Total, 300);
    EXPECT_EQ(r.RefID, "TRX-1");
    EXPECT_EQ(r.Kasir, "Sari");
    EXPECT_EQ(r.Alasan, "a");
    EXPECT_EQ(r.Tipe, "PENJUALAN");

    // An unknown return is a successful call with an empty optional, not an error.
    auto none = GetReturDetail(*store, "PENJUALAN-20990101-0001");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace kel
