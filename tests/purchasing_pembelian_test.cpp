// Purchases: creation with its checks and numbering, receipt into stock, instalments, listing.
#include <gtest/gtest.h>

#include "purchasing_fixture.hpp"
#include "store/pembelian.hpp"

namespace kel {
namespace {

using test::PurchasingDB;

// Builds a purchase line from arguments in a different order from the struct: quantity comes
// before price here, while PurchaseItem takes price before quantity. So line("001235", 0.5, 10000)
// is half a unit at 10000. A name left empty becomes "Barang".
PurchaseItem line(std::string kode, double qty, double harga, std::string satuan = "Pcs", std::string nama = "") {
    return PurchaseItem{std::move(kode), nama.empty() ? "Barang" : std::move(nama), std::move(satuan), harga, qty};
}

// Adds two helpers to the purchasing database fixture. Both report a failure with EXPECT rather
// than ASSERT and return an empty value, so a test can carry on and its later checks fail visibly.
class Pembelian : public PurchasingDB {
protected:
    std::string create(const std::vector<PurchaseItem>& items, const std::string& kind = "TUNAI",
                       const std::string& due = "", const std::string& sup = "SUP-0001") {
        // The supplier name comes from the store's own lookup for the code, so each purchase made
        // here carries the name the store would show. The fixed note "catatan uji" is what the
        // first test checks as Catatan.
        auto no = CreatePurchase(*store, sup, supplierNamaForKode(*store, sup), items, "catatan uji", kind, due);
        EXPECT_TRUE(no) << no.error().msg;
        return no ? *no : "";
    }
    // GetPembelianDetail returns a result that wraps an optional. A usable detail needs both the
    // call to succeed and the purchase to exist. Otherwise a default detail is returned, so field
    // checks fail instead of dereferencing an empty value.
    PembelianDetail detail(const std::string& id) {
        auto d = GetPembelianDetail(*store, id);
        EXPECT_TRUE(d && *d) << id;
        return d && *d ? **d : PembelianDetail{};
    }
};

// The clock is pinned so that the running number, Tanggal and Waktu are predictable.
TEST_F(Pembelian, CreateComputesAmountsFromFractionalQuantitiesAndChangesNoStock) {
    test::ClockGuard clk(2025, 1, 15, 9, 30, 0);
    const double stokAwal = stok("001234");
    // Subtotal is 2 x 55000 + 0.5 x 10000 = 110000 + 5000 = 115000, with no discount or PPN, so
    // Total equals Subtotal.
    const std::string id = create({line("001234", 2, 55000, "Dus"), line("001235", 0.5, 10000)});
    // The number is "PB-", the clock's date, then a four-digit counter that starts at 0001 for the
    // first purchase of the day.
    ASSERT_EQ(id, "PB-20250115-0001");

    const auto d = detail(id);
    EXPECT_EQ(d.No, id);
    EXPECT_DOUBLE_EQ(d.Subtotal, 115000);
    EXPECT_DOUBLE_EQ(d.Total, 115000);
    EXPECT_DOUBLE_EQ(d.Diskon, 0);
    EXPECT_DOUBLE_EQ(d.PPN, 0);
    EXPECT_DOUBLE_EQ(d.Dibayar, 0);
    EXPECT_DOUBLE_EQ(d.Sisa, 115000);  // a cash purchase is not settled before its goods arrive
    EXPECT_EQ(d.Status, "DRAFT");
    EXPECT_EQ(d.CaraBayar, "TUNAI");
    EXPECT_EQ(d.JatuhTempo, "");
    EXPECT_EQ(d.Catatan, "catatan uji");
    EXPECT_EQ(d.Tanggal.substr(0, 10), "2025-01-15");
    EXPECT_EQ(d.Waktu.substr(0, 19), "2025-01-15T09:30:00");
    ASSERT_EQ(d.Items.size(), 2u);
    EXPECT_EQ(d.Items[0].Satuan, "Dus");
    EXPECT_DOUBLE_EQ(d.Items[1].Qty, 0.5);
    // Line totals are stored as quantity x price.
    EXPECT_DOUBLE_EQ(num("SELECT SUM(total) FROM pembelian_item WHERE pembelian_id = ?", {id}), 115000);
    // The half-unit line is stored as 0.5 x 10000 = 5000, so fractional quantities survive into
    // the line totals.
    EXPECT_DOUBLE_EQ(num("SELECT total FROM pembelian_item WHERE pembelian_id = ? AND kode = '001235'", {id}), 5000);
    // Creating a purchase only records a DRAFT. Stock and the mutasi_stok ledger stay untouched
    // until ReceivePurchase.
    EXPECT_DOUBLE_EQ(stok("001234"), stokAwal);
    EXPECT_EQ(count("SELECT COUNT(*) FROM mutasi_stok"), 0);
}

TEST_F(Pembelian, SupplierNameAndIdComeFromTheSupplierCode) {
    struct Case {
        const char* kode;
        // The seeded name is read at run time, so the test holds whatever the fixture seeds.
        const char* wantNama;  // nullptr: the name of the seeded supplier
        bool wantId;
    };
    // A known code links the supplier row. An unknown or empty code is kept only as the name, and
    // supplier_id stays NULL.
    const std::vector<Case> cases = {
        {"SUP-0001", nullptr, true},
        {"SUP-TIDAK-ADA", "SUP-TIDAK-ADA", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kode);
        // An empty kind is accepted as cash, as the order-of-checks test shows, so the supplier is
        // the only thing that varies here.
        const std::string id = create({line("001234", 1, 100)}, "", "", c.kode);
        const std::string want = c.wantNama ? c.wantNama : text("SELECT nama FROM supplier WHERE kode = ?", {c.kode});
        // Guards against a passing comparison of two empty strings when the seeded supplier has no
        // name.
        EXPECT_FALSE(want.empty() && c.wantId);
        EXPECT_EQ(detail(id).SupplierNama, want);
        // supplier_id is read straight from the table, because the detail exposes only the name.
        auto sid = store->DB().queryRow("SELECT supplier_id FROM pembelian WHERE id = ?", {id});
        ASSERT_TRUE(sid && *sid);
        if (c.wantId) {
            EXPECT_EQ((*sid)->i64(0), count("SELECT id FROM supplier WHERE kode = ?", {c.kode}));
        } else {
            EXPECT_TRUE((*sid)->isNull(0));
        }
    }
}

TEST_F(Pembelian, CreateRefusesBadInputInItsOrderOfChecks) {
    struct Case {
        const char* name;
        bool withItems;
        const char* kind;
        const char* due;
        const char* wantErr;  // nullptr: accepted
        const char* wantKind;
        const char* wantDue;
    };
    // The messages are shared by several cases. The case order in the table also documents which
    // check fires first.
    const char* noItems = "minimal satu item pembelian";
    const char* badKind = "cara bayar harus TUNAI atau KREDIT";
    const char* badDue = "pembelian kredit wajib punya jatuh tempo (YYYY-MM-DD)";
    // In summary: missing items are reported before a bad kind. The kind is trimmed and
    // case-insensitive. A credit due date must be exactly YYYY-MM-DD and a real calendar date
    // under Gregorian leap rules (1900 is not a leap year, 2000 is). Past dates are allowed. A
    // cash kind discards whatever due date was sent, even an invalid one.
    const std::vector<Case> cases = {
        {"no lines is checked before the kind", false, "TRANSFER", "", noItems, nullptr, nullptr},
        {"unknown kind", true, "TRANSFER", "2025-02-01", badKind, nullptr, nullptr},
        {"kredit in lower case with a date that does not exist", true, "  kredit ", "2025-02-30", badDue, nullptr, nullptr},
        {"kredit without due date", true, "KREDIT", "", badDue, nullptr, nullptr},
        {"month without leading zero", true, "KREDIT", "2025-2-03", badDue, nullptr, nullptr},
        {"blank before the date", true, "KREDIT", " 2025-02-03", badDue, nullptr, nullptr},
        {"blank after the date", true, "KREDIT", "2025-02-03 ", badDue, nullptr, nullptr},
        {"slashes", true, "KREDIT", "2025/02/03", badDue, nullptr, nullptr},
        {"date with time", true, "KREDIT", "2025-02-03 10:00", badDue, nullptr, nullptr},
        {"month 13", true, "KREDIT", "2025-13-01", badDue, nullptr, nullptr},
        {"29 February of a common year", true, "KREDIT", "2023-02-29", badDue, nullptr, nullptr},
        {"29 February 1900", true, "KREDIT", "1900-02-29", badDue, nullptr, nullptr},
        {"29 February of a leap year", true, "KREDIT", "2024-02-29", nullptr, "KREDIT", "2024-02-29"},
        {"29 February 2000", true, " kredit ", "2000-02-29", nullptr, "KREDIT", "2000-02-29"},
        {"a due date in the past", true, "Kredit", "2020-01-31", nullptr, "KREDIT", "2020-01-31"},
        {"empty kind is cash and ignores the due date", true, "", "not a date", nullptr, "TUNAI", ""},
        {"cash in lower case drops the due date", true, " tunai", "2025-03-01", nullptr, "TUNAI", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count taken before each call proves that a refused purchase writes no row.
        const int64_t before = count("SELECT COUNT(*) FROM pembelian");
        std::vector<PurchaseItem> items;
        if (c.withItems) items.push_back(line("001234", 1, 1000));
        auto r = CreatePurchase(*store, "SUP-0001", "Supplier", items, "", c.kind, c.due);
        if (c.wantErr) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.wantErr);
            EXPECT_EQ(count("SELECT COUNT(*) FROM pembelian"), before);
            continue;
        }
        ASSERT_TRUE(r) << r.error().msg;
        const auto d = detail(*r);
        EXPECT_EQ(d.CaraBayar, c.wantKind);
        EXPECT_EQ(d.JatuhTempo, c.wantDue);
        // For cash, the due date must be stored as NULL, not as an empty string, even though the
        // detail shows it as "".
        if (std::string(c.wantDue).empty()) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM pembelian WHERE id = ? AND jatuh_tempo IS NULL", {*r}), 1);
        }
    }
}

TEST_F(Pembelian, ReceiveAppliesStockPriceAndUnitWithTheLastLineWinning) {
    const double awal34 = stok("001234");
    const double awal35 = stok("001235");
    // Two lines name 001234, so receipt must add 10 + 5 = 15 to its stock, and the lines are not
    // merged.
    const std::string id = create({line("001234", 10, 3000, "Dus"), line("001235", 2.5, 3300, "Pcs"),
                                   line("001234", 5, 3100, "Karton")});
    ASSERT_TRUE(ReceivePurchase(*store, id));

    EXPECT_DOUBLE_EQ(stok("001234"), awal34 + 15);
    EXPECT_DOUBLE_EQ(stok("001235"), awal35 + 2.5);
    // Lines are applied in order, so the last line for a product sets its purchase price and unit:
    // 3100 and Karton replace 3000 and Dus.
    EXPECT_DOUBLE_EQ(num("SELECT harga_beli FROM produk WHERE kode = '001234'"), 3100);
    EXPECT_EQ(text("SELECT satuan FROM produk WHERE kode = '001234'"), "Karton");
    EXPECT_DOUBLE_EQ(num("SELECT harga_beli FROM produk WHERE kode = '001235'"), 3300);

    const auto rows = ledger(id);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::pair<std::string, std::pair<double, double>>> want = {
        {"001234", {10, awal34 + 10}}, {"001235", {2.5, awal35 + 2.5}}, {"001234", {5, awal34 + 15}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kode, want[i].first);
        EXPECT_DOUBLE_EQ(rows[i].delta, want[i].second.first);
        EXPECT_DOUBLE_EQ(rows[i].saldo, want[i].second.second);
        EXPECT_EQ(rows[i].refType, "PEMBELIAN");
        EXPECT_EQ(rows[i].catatan, "Terima pembelian " + id);
    }
    EXPECT_EQ(detail(id).Status, "DITERIMA");
    EXPECT_EQ(count("SELECT COUNT(*) FROM pembelian_item WHERE pembelian_id = ?", {id}), 3);

    // Receiving again is harmless.
    ASSERT_TRUE(ReceivePurchase(*store, id));
    // The purchase is now DITERIMA, so the repeated call succeeds without adding stock or ledger
    // rows.
    EXPECT_DOUBLE_EQ(stok("001234"), awal34 + 15);
    EXPECT_EQ(ledger(id).size(), 3u);

    auto missing = ReceivePurchase(*store, "PB-20990101-0001");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().msg, "pembelian tidak ditemukan");
}

TEST_F(Pembelian, EveryLineNamesAProductOfTheCatalogue) {
    // The code stored in the catalogue is upper case, which lets the next purchase show that a
    // lower-case code is matched to it.
    product("P-1", "Pupuk Organik", 4, 9000, true, "Sak");
    auto r = CreatePurchase(*store, "SUP-0001", "Supplier", {line("001234", 1, 1000), line("NOPE", 3, 500)}, "", "", "");
    ASSERT_FALSE(r);
    // "baris 2" counts lines from 1. The whole purchase is refused, not just the bad line, so
    // neither table gains a row.
    EXPECT_EQ(r.error().msg, "kode \"NOPE\" (baris 2) tidak ada di daftar produk; tambahkan produknya dulu");
    EXPECT_EQ(count("SELECT COUNT(*) FROM pembelian"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pembelian_item"), 0);

    // A code in other letters is the product's own; a line without a name takes the product's.
    const std::string id = create({PurchaseItem{"p-1", "", "Sak", 9500, 2}});
    const auto d = detail(id);
    ASSERT_EQ(d.Items.size(), 1u);
    EXPECT_EQ(d.Items[0].Kode, "P-1");
    EXPECT_EQ(d.Items[0].Nama, "Pupuk Organik");

    // An order stored before codes were checked waits for its product instead of being received
    // without it.
    exec("INSERT INTO pembelian (id, no, waktu, tanggal, status, total, created_at) VALUES "
         "('PB-20250101-0099','PB-20250101-0099','2025-01-01 08:00:00','2025-01-01','DRAFT',1500,'2025-01-01 08:00:00')");
    exec("INSERT INTO pembelian_item (pembelian_id, kode, nama, harga, qty, total) VALUES "
         "('PB-20250101-0099','P-1','Pupuk',500,1,500), ('PB-20250101-0099','NOPE','Entah',500,2,1000)");
    // Receipt checks every code before moving any stock. The known line P-1 is not received
    // either, and the status stays DRAFT.
    auto receive = ReceivePurchase(*store, "PB-20250101-0099");
    ASSERT_FALSE(receive);
    EXPECT_EQ(receive.error().msg,
              "kode \"NOPE\" di PO ini tidak ada di daftar produk; tambahkan produknya dulu, lalu terima lagi");
    EXPECT_EQ(detail("PB-20250101-0099").Status, "DRAFT");
    EXPECT_DOUBLE_EQ(stok("P-1"), 4);
    EXPECT_EQ(ledger("PB-20250101-0099").size(), 0u);
    // Once the product exists, the same DRAFT can be received: P-1 goes from 4 to 5 and NOPE from
    // 0 to 2.
    product("NOPE", "Barang Baru", 0);
    ASSERT_TRUE(ReceivePurchase(*store, "PB-20250101-0099"));
    EXPECT_DOUBLE_EQ(stok("P-1"), 5);
    EXPECT_DOUBLE_EQ(stok("NOPE"), 2);
}

TEST_F(Pembelian, ReceiveFailingOnTheThirdLineLeavesNothingBehind) {
    const double a = stok("001234"), b = stok("001235"), c = stok("001236");
    const std::string id = create({line("001234", 1, 1), line("001235", 2, 2), line("001236", 3, 3)});
    // The fixture makes the ledger write for the third line's product fail. The first two lines
    // have already been applied inside the receipt by then.
    failLedgerFor("001236");
    auto r = ReceivePurchase(*store, id);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().msg.find("mutasi ditolak uji"), std::string::npos) << r.error().msg;
    // All stock, ledger rows and status roll back together, so a failed receipt can simply be
    // retried.
    EXPECT_DOUBLE_EQ(stok("001234"), a);
    EXPECT_DOUBLE_EQ(stok("001235"), b);
    EXPECT_DOUBLE_EQ(stok("001236"), c);
    EXPECT_EQ(ledger(id).size(), 0u);
    EXPECT_EQ(detail(id).Status, "DRAFT");
    // The first line's price of 1 is not kept as the product's purchase price, because that update
    // is rolled back as well.
    EXPECT_DOUBLE_EQ(num("SELECT harga_beli FROM produk WHERE kode = '001234'"), 3500 * 0.82);
}

TEST_F(Pembelian, CashPurchaseIsSettledOnReceiptAndCreditBecomesDebt) {
    const std::string tunai = create({line("001234", 3, 1000)}, "TUNAI");
    const std::string kredit = create({line("001234", 2, 1000)}, "KREDIT", "2025-03-01");
    // Before receipt, even a cash purchase shows its whole total as still owed.
    EXPECT_DOUBLE_EQ(detail(tunai).Sisa, 3000);
    ASSERT_TRUE(ReceivePurchase(*store, tunai));
    ASSERT_TRUE(ReceivePurchase(*store, kredit));
    const auto t = detail(tunai);
    // Receiving a cash purchase marks it fully paid (3000 paid, nothing left) without writing an
    // instalment to Riwayat.
    EXPECT_DOUBLE_EQ(t.Dibayar, 3000);
    EXPECT_DOUBLE_EQ(t.Sisa, 0);
    EXPECT_TRUE(t.Riwayat.empty());
    const auto k = detail(kredit);
    EXPECT_DOUBLE_EQ(k.Dibayar, 0);
    // A received credit purchase keeps its whole total of 2000 as debt until instalments are paid.
    EXPECT_DOUBLE_EQ(k.Sisa, 2000);
}

TEST_F(Pembelian, InstalmentsRunUntilPaidOff) {
    const std::string id = create({line("001234", 2, 55000), line("001235", 0.5, 10000)}, "KREDIT", "2025-02-15");
    ASSERT_TRUE(ReceivePurchase(*store, id));
    struct Step {
        double jumlah;
        const char* metode;
        const char* wantErr;
        double wantSisa;
    };
    // Steps run in order against one debt of 115000. Paying 15000 leaves 100000. Then 100001 is
    // refused as more than what is left. Then 100000 clears the debt. After that, any further
    // payment is refused as already settled.
    const std::vector<Step> steps = {
        {15000, "", nullptr, 100000},
        {100001, "TUNAI", "nominal melebihi sisa hutang Rp 100.000", 0},
        {100000, "  giro ", nullptr, 0},
        {1, "TUNAI", "hutang sudah lunas", 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // On success BayarHutang returns the debt still left after this payment.
        auto r = BayarHutang(*store, id, steps[i].jumlah, steps[i].metode, "cicilan");
        if (steps[i].wantErr) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, steps[i].wantErr);
        } else {
            ASSERT_TRUE(r) << r.error().msg;
            EXPECT_DOUBLE_EQ(*r, steps[i].wantSisa);
        }
    }
    const auto d = detail(id);
    EXPECT_DOUBLE_EQ(d.Dibayar, 115000);
    EXPECT_DOUBLE_EQ(d.Sisa, 0);
    // Refused steps write no history, so only the two accepted payments appear. An empty method is
    // stored as TUNAI, and "  giro " is trimmed and upper-cased to GIRO.
    ASSERT_EQ(d.Riwayat.size(), 2u);
    EXPECT_DOUBLE_EQ(d.Riwayat[0].Jumlah, 15000);
    EXPECT_EQ(d.Riwayat[0].Metode, "TUNAI");
    EXPECT_DOUBLE_EQ(d.Riwayat[1].Jumlah, 100000);
    EXPECT_EQ(d.Riwayat[1].Metode, "GIRO");
    EXPECT_EQ(d.Riwayat[1].Catatan, "cicilan");
}

TEST_F(Pembelian, InstalmentMessageShowsTheRemainderInRupiah) {
    // A remainder with thousands groups and a fraction, rounded as money is shown.
    const std::string id = create({line("001234", 1.5, 1234567)}, "KREDIT", "2025-02-15");
    ASSERT_TRUE(ReceivePurchase(*store, id));
    // Debt is 1.5 x 1234567 = 1851850.5. The message rounds it up to 1851851 and groups thousands
    // with dots, giving "Rp 1.851.851".
    auto r = BayarHutang(*store, id, 9999999, "TRANSFER", "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().msg, "nominal melebihi sisa hutang Rp 1.851.851");
}

TEST_F(Pembelian, FractionalInstalmentsPayOffExactly) {
    // 0.1 + 0.2 does not add up to 0.3 in binary; the residue must not stay behind as debt.
    const std::string id = create({line("001234", 1, 0.3)}, "KREDIT", "2025-02-15");
    ASSERT_TRUE(ReceivePurchase(*store, id));
    auto a = BayarHutang(*store, id, 0.1, "", "");
    ASSERT_TRUE(a) << a.error().msg;
    auto b = BayarHutang(*store, id, 0.2, "", "");
    ASSERT_TRUE(b) << b.error().msg;
    // EXPECT_EQ here, not EXPECT_DOUBLE_EQ, so the returned remainder must be exactly zero with no
    // binary residue.
    EXPECT_EQ(*b, 0);
    EXPECT_EQ(detail(id).Sisa, 0);
    // The settled debt refuses even a tiny payment, which shows the purchase is treated as fully
    // paid.
    auto c = BayarHutang(*store, id, 0.01, "", "");
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().msg, "hutang sudah lunas");
}

TEST_F(Pembelian, InstalmentsAreRefusedInTheirOrderOfChecks) {
    const std::string tunaiDraft = create({line("001234", 1, 5000)}, "TUNAI");
    const std::string tunaiDiterima = create({line("001234", 1, 5000)}, "TUNAI");
    const std::string kreditDraft = create({line("001234", 1, 5000)}, "KREDIT", "2025-02-01");
    ASSERT_TRUE(ReceivePurchase(*store, tunaiDiterima));
    struct Case {
        const char* name;
        std::string id;
        double jumlah;
        const char* wantErr;
    };
    // The checks run in this order: the amount must be positive (checked before the id is looked
    // up), then the purchase must exist, then it must be credit, then it must have been received.
    // A cash purchase gets the credit message whether or not it was received.
    const std::vector<Case> cases = {
        {"zero, before anything is read", "PB-TIDAK-ADA", 0, "nominal pembayaran harus lebih dari 0"},
        {"negative", kreditDraft, -100, "nominal pembayaran harus lebih dari 0"},
        {"unknown purchase", "PB-TIDAK-ADA", 100, "pembelian tidak ditemukan"},
        {"cash, not yet received: the kind is checked first", tunaiDraft, 100,
         "hanya pembelian kredit yang bisa dicicil"},
        {"cash, received", tunaiDiterima, 100, "hanya pembelian kredit yang bisa dicicil"},
        {"credit before receipt", kreditDraft, 100, "barang belum diterima, belum ada hutang yang bisa dibayar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = BayarHutang(*store, c.id, c.jumlah, "TUNAI", "");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, c.wantErr);
    }
    // No refused call writes a payment row or changes Dibayar.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pembayaran_hutang"), 0);
    EXPECT_DOUBLE_EQ(detail(kreditDraft).Dibayar, 0);
    EXPECT_DOUBLE_EQ(detail(tunaiDraft).Dibayar, 0);
}

TEST_F(Pembelian, ListFiltersByDayNewestFirstWithLineCounts) {
    test::ClockGuard clk(2025, 1, 15, 9, 0, 0);
    const std::string a = create({line("001234", 1, 10)});
    clk.set(2025, 1, 15, 11, 0, 0);
    // The credit purchase totals 10 + 20 + 30 = 60 and stays unpaid, so its Sisa in the list is
    // 60.
    const std::string b = create({line("001234", 1, 10), line("001235", 2, 10), line("001236", 3, 10)}, "KREDIT",
                                 "2025-02-01");
    clk.set(2025, 1, 16, 8, 0, 0);
    const std::string c = create({line("001234", 1, 10)});

    // The date filters on the purchase's day. Within that day the newest comes first, so the 11:00
    // purchase precedes the 09:00 one.
    auto day = ListPembelian(*store, "2025-01-15");
    ASSERT_TRUE(day) << day.error().msg;
    ASSERT_EQ(day->size(), 2u);
    EXPECT_EQ((*day)[0].ID, b);
    EXPECT_EQ((*day)[0].ItemCount, 3);
    EXPECT_EQ((*day)[0].JatuhTempo, "2025-02-01");
    EXPECT_DOUBLE_EQ((*day)[0].Sisa, 60);
    EXPECT_EQ((*day)[1].ID, a);
    EXPECT_EQ((*day)[1].ItemCount, 1);

    // An empty date lists every purchase, newest first, so the next day's purchase leads.
    auto all = ListPembelian(*store, "");
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].ID, c);

    // A day with no purchases yields an empty list, not an error.
    auto none = ListPembelian(*store, "2025-01-17");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(Pembelian, DetailOfUnknownIdIsNullAndInstalmentsAreAnEmptyList) {
    // An unknown id is a successful call with an empty optional, and its JSON is null.
    auto none = GetPembelianDetail(*store, "PB-20990101-0001");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    EXPECT_TRUE(toJSON(*none).is_null());

    const std::string id = create({line("001234", 1, 10)});
    // Riwayat is written as an empty array even without payments. itemCount is 0 in a detail's
    // JSON even with one line, because only ListPembelian fills ItemCount.
    const json j = toJSON(detail(id));
    ASSERT_TRUE(j.contains("riwayat"));
    EXPECT_TRUE(j["riwayat"].is_array());
    EXPECT_TRUE(j["riwayat"].empty());
    EXPECT_EQ(j["itemCount"], 0);
}

}  // namespace
}  // namespace kel
