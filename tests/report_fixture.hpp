/*
 * Builds a fresh store holding a small data set whose report figures the tests check by hand.
 * build first empties products, price levels and the stock ledger. It then inserts categories,
 * products, a region tree, customers, sales with their lines, held carts, purchases and ledger
 * rows, and rebuilds the summaries last. The wilayah and customer maps hold the id the database
 * gave each code, so later inserts and the tests can name rows by code. Parents must be inserted
 * before children, and customers before the sales that name them, because every lookup uses
 * map::at.
 */
#pragma once
// A small shop whose report figures are worked out by hand in the tests: eight active products and
// one inactive, eight sales (one cancelled) around the end of February 2025, four purchases in
// four statuses, a stock ledger, two held carts and a region tree with customers at every level.
// "Today" is 2 March 2025.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "schema/ringkasan.hpp"
#include "schema/store.hpp"
#include "support/test_db.hpp"

namespace kel::test {

// Returns void because gtest's ASSERT macros return from the enclosing function. A failure is
// reported with the SQL and the store's error text.
inline void execOrFail(Store& s, const std::string& sql, const db::Args& args = {}) {
    auto r = s.DB().exec(sql, args);
    ASSERT_TRUE(r) << sql << ": " << r.error().msg;
}

struct ReportFixture {
    StorePtr store;
    // Filled by the region lambda from lastInsertId. It is read by cust, and by the tests that
    // match report rows back to regions.
    std::map<std::string, int64_t> wilayah;   // by code
    // Filled by cust and read by sale to set pelanggan_id.
    std::map<std::string, int64_t> customer;  // by code

    void build() {
        store = openFreshStore("rep");
        ASSERT_TRUE(store);
        Store& s = *store;
        const std::string now = "2025-03-02 10:00:00";
        // Start from an empty shop: no seeded products or stock history.
        execOrFail(s, "DELETE FROM harga_level");
        execOrFail(s, "DELETE FROM produk");
        execOrFail(s, "DELETE FROM mutasi_stok");
        execOrFail(s, "INSERT INTO kategori (kode, nama, created_at) VALUES ('KT-M','Kat Minum',?),('KT-P','Kat Pokok',?)",
                   {now, now});
        struct P {
            const char* kode;
            const char* nama;
            const char* kat;
            double hb, hj, stok, min;
            int aktif;
        };
        // Fields: code, name, category code, purchase price, selling price, stock, minimum and
        // active. Stock at purchase price over the active products is 500 000 + 25 000 − 40 000 +
        // 9 000 + 60 000 + 18 000 + 10 000 = 582 000, across 63 units.
        const P produk[] = {
            {"P01", "Kopi Bubuk", "KT-M", 10000, 15000, 50, 10, 1},  {"P02", "Teh Celup", "KT-M", 5000, 8000, 5, 5, 1},
            {"P03", "Gula Pasir", "KT-P", 12000, 14000, 0, 0, 1},    {"P04", "Minyak Goreng", "", 20000, 25000, -2, 5, 1},
            {"P05", "Sabun Mandi", "", 3000, 4000, 3, 0, 1},          {"P06", "Beras 5kg", "KT-P", 60000, 70000, 1, 2, 1},
            {"P07", "Susu Kental", "", 9000, 11000, 2, 10, 1},        {"P08", "Mie Instan", "", 2500, 3000, 4, 10, 1},
            {"P09", "Lilin", "KT-M", 1000, 2000, 0, 5, 0},
        };
        // The category id comes from a scalar subquery on the code, and a code that matches no
        // category row gives NULL.
        for (const auto& p : produk)
            execOrFail(s,
                       "INSERT INTO produk (kode, nama, kategori_id, satuan, harga_beli, harga_jual, stok, stok_min, aktif, "
                       "created_at, updated_at) VALUES (?,?,(SELECT id FROM kategori WHERE kode = ?),'Pcs',?,?,?,?,?,?,?)",
                       {p.kode, p.nama, p.kat, p.hb, p.hj, p.stok, p.min, p.aktif, now, now});

        // Regions: Jawa Barat > Bandung > Coblong, Sukajadi; Jawa Barat > Bogor > Hapus (deleted below); Banten.
        auto region = [&](const char* kode, const char* nama, int level, const char* parent) {
            // An empty parent string marks a top-level region with a null parent_id. Otherwise the
            // parent must already be in the map, or at() throws.
            std::optional<int64_t> pid;
            if (*parent) pid = wilayah.at(parent);
            auto r = s.DB().exec("INSERT INTO wilayah (kode, nama, level, parent_id, created_at) VALUES (?,?,?,?,?)",
                                 {kode, nama, level, pid, now});
            ASSERT_TRUE(r) << r.error().msg;
            wilayah[kode] = static_cast<int64_t>(r->lastInsertId);
        };
        region("JB", "Jawa Barat", 1, "");
        region("BDG", "Bandung", 2, "JB");
        region("CBL", "Coblong", 3, "BDG");
        region("SKJ", "Sukajadi", 3, "BDG");
        region("BGR", "Bogor", 2, "JB");
        region("HPS", "Hapus", 3, "BGR");
        region("BTN", "Banten", 1, "");

        // The name is "Pelanggan " plus the code, and an empty region string leaves wilayah_id
        // null.
        auto cust = [&](const char* kode, int aktif, const char* w) {
            std::optional<int64_t> wid;
            if (*w) wid = wilayah.at(w);
            auto r = s.DB().exec("INSERT INTO pelanggan (kode, nama, aktif, wilayah_id, created_at) VALUES (?,?,?,?,?)",
                                 {kode, std::string("Pelanggan ") + kode, aktif, wid, now});
            ASSERT_TRUE(r) << r.error().msg;
            customer[kode] = static_cast<int64_t>(r->lastInsertId);
        };
        cust("C1", 1, "CBL");
        cust("C2", 1, "SKJ");
        cust("C3", 1, "BTN");
        cust("C4", 0, "BGR");  // inactive, still has sales
        cust("C5", 1, "");     // no region
        cust("C6", 1, "HPS");  // region deleted below
        // The region is removed only after C6 names it. The regional test expects C6's sale in no
        // row and not in the no-region bucket either.
        execOrFail(s, "DELETE FROM wilayah WHERE kode = 'HPS'");

        struct Item {
            const char* kode;
            const char* nama;
            double qty, total, hb;
        };
        // Writes one sale at 09:00 on tgl and stores total as both subtotal and total. Each line's
        // unit price is total / qty, so S4's 3 items at 40 000 get 13 333.33 each. hb is the unit
        // cost kept on the line.
        auto sale = [&](const char* id, const char* tgl, const char* kasir, const char* metode, const char* c,
                        double total, double bayar, double kembali, const char* status, std::vector<Item> items) {
            std::optional<int64_t> cid;
            if (*c) cid = customer.at(c);
            execOrFail(s,
                       "INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, pelanggan_id, metode, subtotal, total, "
                       "bayar, kembali, status) VALUES (?,?,?,?,?,'Pagi',?,?,?,?,?,?,?)",
                       {id, id, std::string(tgl) + " 09:00:00", tgl, kasir, cid, metode, total, total, bayar, kembali,
                        status});
            for (const auto& it : items)
                execOrFail(s,
                           "INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total, harga_beli) "
                           "VALUES (?,?,?,?,?,?,?)",
                           {id, it.kode, it.nama, it.total / it.qty, it.qty, it.total, it.hb});
        };
        // The completed sales are S1 30 000 (C1), S2 16 000 (no customer), S4 40 000 (C2), S5 70
        // 000 (C3), S6 30 000 (C4), S7 100 000 (C5) and S9 12 000 (C6), giving 298 000 in all.
        sale("S1", "2025-03-02", "Ani", "TUNAI", "C1", 30000, 50000, 20000, "SELESAI", {{"P01", "Kopi Bubuk", 2, 30000, 10000}});
        sale("S2", "2025-03-02", "Budi", "QRIS", "", 16000, 16000, 0, "SELESAI", {{"P02", "Teh Celup", 2, 16000, 5000}});
        sale("S3", "2025-03-02", "Ani", "TUNAI", "C1", 999000, 999000, 0, "BATAL", {{"P01", "Kopi Bubuk", 10, 999000, 10000}});
        sale("S4", "2025-02-28", "Ani", "TUNAI", "C2", 40000, 50000, 10000, "SELESAI",
             {{"P01", "Kopi Bubuk Lama", 3, 40000, 10000}});
        sale("S5", "2025-02-24", "Budi", "DEBIT", "C3", 70000, 70000, 0, "SELESAI", {{"P06", "Beras 5kg", 1, 68000, 60000}});
        sale("S6", "2025-02-23", "Ani", "TUNAI", "C4", 30000, 30000, 0, "SELESAI",
             {{"P04", "Minyak Goreng", 1, 25000, 20000}, {"PX", "Barang Lama", 1, 5000, 3000}});
        sale("S7", "2025-01-15", "Ani", "TUNAI", "C5", 100000, 100000, 0, "SELESAI",
             {{"P07", "Susu Kental", 10, 100000, 9000}});
        sale("S9", "2025-01-20", "Budi", "TUNAI", "C6", 12000, 12000, 0, "SELESAI", {{"P05", "Sabun Mandi", 3, 12000, 3000}});

        execOrFail(s, "INSERT INTO hold (id, waktu, kasir, shift, payload) VALUES "
                      "('HOLD-1', '2025-01-01 08:00:00', 'Ani', 'Pagi', '{}'), ('HOLD-2', ?, 'Budi', 'Siang', '{}')",
                   {now});

        // Returns nullopt for an empty code, a failed query or no matching row, and the purchase
        // then has only supplier_nama.
        auto sup = [&](const char* kode) -> std::optional<int64_t> {
            if (!*kode) return std::nullopt;
            auto r = s.DB().queryRow("SELECT id FROM supplier WHERE kode = ?", {kode});
            if (!r || !*r) return std::nullopt;
            return (*r)->i64(0);
        };
        struct B {
            const char* id;
            const char* tgl;
            const char* sup;
            const char* nama;
            const char* status;
            double subtotal, diskon, ppn, total;
            int items;
        };
        // The four statuses each appear once. Subtotals sum to 390 000 and totals to 391 000.
        const B beli[] = {
            {"PB-1", "2025-02-10", "SUP-0001", "PT Sumber Rejeki Abadi", "DRAFT", 100000, 0, 11000, 111000, 2},
            {"PB-2", "2025-02-10", "SUP-0001", "PT Sumber Rejeki Abadi", "DITERIMA", 200000, 10000, 0, 190000, 1},
            {"PB-3", "2025-02-20", "SUP-0002", "CV Makmur Jaya Distribusi", "BATAL", 50000, 0, 0, 50000, 0},
            {"PB-4", "2025-03-01", "", "Toko Lama", "DIPESAN", 40000, 0, 0, 40000, 1},
        };
        for (const auto& b : beli) {
            execOrFail(s,
                       "INSERT INTO pembelian (id, no, waktu, tanggal, supplier_id, supplier_nama, status, subtotal, diskon, "
                       "ppn, total, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       {b.id, b.id, std::string(b.tgl) + " 08:00:00", b.tgl, sup(b.sup), b.nama, b.status, b.subtotal,
                        b.diskon, b.ppn, b.total, now});
            // Every line is the same placeholder, so only the number of lines per purchase
            // matters; it is read back as the item count.
            for (int i = 0; i < b.items; ++i)
                execOrFail(s, "INSERT INTO pembelian_item (pembelian_id, kode, nama, qty, total) VALUES (?,?,?,1,1000)",
                           {b.id, "P01", "Kopi Bubuk"});
        }

        struct M {
            const char* waktu;
            const char* kode;
            double delta, saldo;
        };
        // Each row holds delta and the balance after it. P01 runs 60, 70, 67, 65 and P02 runs 7,
        // 6, 5, with two rows at the same moment. PX has no product, and P03 is dated after today.
        const M mutasi[] = {
            {"2025-02-01 10:00:00", "P01", 60, 60}, {"2025-02-20 10:00:00", "P01", 10, 70},
            {"2025-02-28 10:00:00", "P01", -3, 67}, {"2025-03-02 10:00:00", "P01", -2, 65},
            {"2025-02-25 10:00:00", "P02", 7, 7},   {"2025-03-02 12:00:00", "P02", -1, 6},
            {"2025-03-02 12:00:00", "P02", -1, 5},  {"2025-02-22 10:00:00", "PX", -1, -1},
            {"2025-03-05 10:00:00", "P03", 4, 4},
        };
        for (const auto& m : mutasi)
            execOrFail(s,
                       "INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type) VALUES (?, DATE(?), ?, ?, ?, 'TEST')",
                       {m.waktu, m.waktu, m.kode, m.delta, m.saldo});
        // The rows above were written around the program: its summaries are made from them anew.
        auto r = bangunUlangRingkasan(s);
        ASSERT_TRUE(r) << r.error().msg;
    }
};

}  // namespace kel::test
