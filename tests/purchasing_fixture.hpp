#pragma once
// Shared set-up of the purchasing tests: a fresh store per test on the private MariaDB, small
// readers of stock and ledger, and a till's sale written through the stock-change rule.
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "store/document.hpp"
#include "store/pembelian.hpp"
#include "store/stok.hpp"
#include "support/test_db.hpp"

namespace kel::test {

struct LedgerRow {
    std::string kode;
    double delta = 0;
    double saldo = 0;
    std::string refType;
    std::string refId;
    std::string catatan;
};

class PurchasingDB : public StoreTest {
protected:
    // Ledger rows of one document, in the order written.
    std::vector<LedgerRow> ledger(const std::string& refId) {
        auto rows = store->DB().query(
            "SELECT kode, delta, saldo, ref_type, ref_id, catatan FROM mutasi_stok WHERE ref_id = ? ORDER BY id",
            {refId});
        EXPECT_TRUE(rows) << rows.error().msg;
        std::vector<LedgerRow> out;
        if (rows)
            for (const auto& r : *rows)
                out.push_back({r.str(0), r.f64(1), r.f64(2), r.str(3), r.str(4), r.str(5)});
        return out;
    }
    // Makes every insert of a ledger row for `kode` fail, to see a document roll back whole.
    void failLedgerFor(const std::string& kode) {
        execText(fmt::format("CREATE TRIGGER gagal_mutasi BEFORE INSERT ON mutasi_stok FOR EACH ROW "
                             "BEGIN IF NEW.kode = '{}' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                             "'mutasi ditolak uji'; END IF; END",
                             kode));
    }
    // A completed sale as checkout stores it, dated `tanggal`: lines of (code, quantity, line total,
    // captured purchase price) under a head whose subtotal is their sum, less `diskon`, plus `ppn`.
    struct SoldLine {
        std::string kode;
        double qty = 0;
        double total = 0;
        double hargaBeli = 0;
    };
    void storedSale(const std::string& id, const std::vector<SoldLine>& lines, double diskon = 0, double ppn = 0,
                    const std::string& tanggal = "2025-01-15") {
        double subtotal = 0;
        for (const auto& l : lines) subtotal += l.total;
        exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, metode, subtotal, diskon, ppn, total, bayar, "
             "status) VALUES (?,?,?,?,'Sari','Pagi','TUNAI',?,?,?,?,?,'SELESAI')",
             {id, id, tanggal + " 09:00:00", tanggal, subtotal, diskon, ppn, subtotal - diskon + ppn,
              subtotal - diskon + ppn});
        for (const auto& l : lines)
            exec("INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total, harga_beli) "
                 "SELECT ?, ?, COALESCE((SELECT nama FROM produk WHERE kode = ?), ?), ?, ?, ?, ?",
                 {id, l.kode, l.kode, "Barang " + l.kode, l.total / l.qty, l.qty, l.total, l.hargaBeli});
    }
    // A purchase from SUP-0001 of lines (code, quantity, price), received into stock; its number.
    std::string receivedPurchase(const std::vector<std::tuple<std::string, double, double>>& lines) {
        std::vector<PurchaseItem> items;
        for (const auto& [kode, qty, harga] : lines) items.push_back(PurchaseItem{kode, "", "Pcs", harga, qty});
        auto no = CreatePurchase(*store, "SUP-0001", "Supplier", items, "", "TUNAI", "");
        EXPECT_TRUE(no) << no.error().msg;
        if (!no) return "";
        auto r = ReceivePurchase(*store, *no);
        EXPECT_TRUE(r) << r.error().msg;
        return *no;
    }
    // A sale TRX-20250101-0001 and a received purchase PB-20250101-0001 that each hold `qty` of
    // every code, stored as they are left behind (without moving stock now): documents for returns
    // to name.
    std::pair<std::string, std::string> returnableDocuments(const std::vector<std::string>& kodes, double qty) {
        std::vector<SoldLine> sold;
        for (const auto& k : kodes) sold.push_back({k, qty, qty * 500});
        storedSale("TRX-20250101-0001", sold, 0, 0, "2025-01-01");
        const std::string po = "PB-20250101-0001";
        exec("INSERT INTO pembelian (id, no, waktu, tanggal, status, created_at) VALUES "
             "(?,?,'2025-01-01 08:00:00','2025-01-01','DITERIMA','2025-01-01 08:00:00')",
             {po, po});
        for (const auto& k : kodes)
            exec("INSERT INTO pembelian_item (pembelian_id, kode, nama, harga, qty, total) VALUES (?,?,'Barang',500,?,?)",
                 {po, k, qty, qty * 500});
        return {"TRX-20250101-0001", po};
    }
    // A product of our own, with a known stock, purchase price and unit.
    void product(const std::string& kode, const std::string& nama, double stokAwal, double hargaBeli = 1000,
                 bool aktif = true, const std::string& satuan = "Pcs") {
        exec("INSERT INTO produk (kode, barcode, nama, satuan, harga_beli, harga_jual, stok, stok_min, aktif, "
             "created_at, updated_at) VALUES (?,'',?,?,?,?,?,0,?,'2025-01-01 08:00:00','2025-01-01 08:00:00')",
             {kode, nama, satuan, hargaBeli, hargaBeli * 1.2, stokAwal, aktif});
    }
};

// A till selling through the shared stock-change rule, as checkout does: one transaction, the
// products locked in the order of the lines (so tills deadlock with each other now and then and
// try again), one ledger row per line.
inline Result<std::string> tillSale(Store& s, const std::string& id,
                                    const std::vector<std::pair<std::string, double>>& lines) {
    return documentTransaction<std::string>(
        s.DB(),
        [&](db::Tx& tx) -> Result<std::string> {
            for (const auto& [kode, qty] : lines) {
                StockChange c;
                c.kode = kode;
                c.delta = -qty;
                c.waktu = "2025-01-15 10:00:00";
                c.tanggal = "2025-01-15";
                c.refType = "PENJUALAN";
                c.refId = id;
                c.catatan = "Penjualan " + id;
                KTRY(applyStockChange(tx, c));
            }
            return id;
        },
        false, 30);
}

}  // namespace kel::test
