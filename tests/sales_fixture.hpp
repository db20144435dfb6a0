#pragma once
// Shared pieces of the sales tests: a fresh database per test, carts over the seeded products, and
// small readers for the rows a sale leaves behind; the App-level tests use test::AppOn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.hpp"
#include "store/penjualan.hpp"
#include "store/pricing_rule.hpp"
#include "support/app_env.hpp"
#include "support/test_db.hpp"

namespace kel::test {

inline CartItem line(const std::string& kode, int64_t qty, double harga = 1000) {
    return CartItem{kode, "Barang " + kode, harga, qty, "Pcs", 0, harga * static_cast<double>(qty)};
}

// What a cart is priced with beside its lines: by default a walk-in customer, no promotions, no PPN.
struct Pricing {
    std::vector<Promosi> promosi;
    std::optional<PelangganHarga> pelanggan;
    double ppnRate = 0;
};

// The cart's figures by the pricing rule (the lines' prices and discounts as written, the points
// asked as PoinKeluar); paid in full when `bayar` is 0.
inline void price(Transaction& t, const Pricing& p = {}, double bayar = 0) {
    std::vector<BarisHarga> baris;
    for (const auto& it : t.Items) baris.push_back({it.Kode, it.Harga, it.Qty, it.Disc});
    const HasilHarga h = hitungHarga(baris, p.promosi, p.pelanggan, p.ppnRate, 10000, t.PoinKeluar,
                                     fmtDateTime(clock::now()));
    for (size_t i = 0; i < t.Items.size(); ++i) t.Items[i].Total = h.baris[i].total;
    t.Subtotal = h.subtotal;
    t.Diskon = t.PelangganDisk = h.diskon;
    t.PPN = h.ppn;
    t.TotalAkhir = h.totalAkhir;
    t.PoinMasuk = h.poinMasuk;
    t.Bayar = bayar > 0 ? bayar : h.tagihan;
}

// A cash cart priced as a walk-in sale without promotions or PPN; callers change what their case is
// about.
inline Transaction cart(std::vector<CartItem> items, double bayar = 0) {
    Transaction t;
    t.Kasir = "Sari";
    t.Shift = "Pagi";
    t.PelangganNama = "Umum";
    t.Metode = "TUNAI";
    t.CaraBayar = "TUNAI";
    t.Items = std::move(items);
    price(t, {}, bayar);
    return t;
}

// A cash cart as a freshly seeded shop prices it: each line at its product's seeded price, PPN at
// the seeded rate. For tests of a whole program, whose shop the test does not reach into.
inline Transaction seededCart(std::vector<CartItem> items) {
    Transaction t = cart(std::move(items));
    price(t, Pricing{.ppnRate = 0.11});
    return t;
}

// The shop's data set to price `t` as written: each line's product sells at the line's price (the
// cart names no price level) and sales carry no PPN. For tests about something else than pricing,
// whose carts are written by hand.
inline void shopPrices(db::Pool& pool, const Transaction& t) {
    for (const auto& it : t.Items)
        EXPECT_TRUE(pool.exec("UPDATE produk SET harga_jual = ? WHERE kode = ?", {it.Harga, it.Kode})) << it.Kode;
    EXPECT_TRUE(pool.exec("UPDATE settings SET v = '0' WHERE k = 'ppn_rate'"));
}

// A fresh shop whose sales carry no PPN, so that carts priced by `cart` are the shop's own as far
// as the rate goes (the lines' prices: shopPrices).
class SalesDB : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        exec("UPDATE settings SET v = '0' WHERE k = 'ppn_rate'");
    }
    db::Pool& pool() { return store->DB(); }
    void shopPrices(const Transaction& t) { test::shopPrices(pool(), t); }
    // A customer's level as the pricing rule takes it, with the customer's balance.
    PelangganHarga pelangganHarga(int64_t id) {
        auto r = pool().queryRow("SELECT COALESCE(l.diskon_persen, 0), COALESCE(l.poin_multiplier, 1), p.poin FROM pelanggan p "
                                 "LEFT JOIN level_pelanggan l ON l.id = p.level_id WHERE p.id = ?",
                                 {id});
        EXPECT_TRUE(r && *r) << "customer " << id;
        return r && *r ? PelangganHarga{(*r)->f64(0), (*r)->f64(1), (*r)->f64(2)} : PelangganHarga{};
    }
    int64_t pelangganId(const std::string& kode) { return count("SELECT id FROM pelanggan WHERE kode = ?", {kode}); }

    // Every row a sale leaves behind, counted per table.
    struct Traces {
        int64_t penjualan, items, piutang, mutasi, poin, outbox;
        bool operator==(const Traces&) const = default;
    };
    Traces traces() {
        return Traces{count("SELECT COUNT(*) FROM penjualan"), count("SELECT COUNT(*) FROM penjualan_item"),
                      count("SELECT COUNT(*) FROM pembayaran_piutang"), count("SELECT COUNT(*) FROM mutasi_stok"),
                      count("SELECT COUNT(*) FROM mutasi_poin"), count("SELECT COUNT(*) FROM sync_outbox")};
    }
};

}  // namespace kel::test
