#pragma once
// Shared pieces of the sales tests: a fresh database per test, carts over the seeded products, and
// small readers for the rows a sale leaves behind; the App-level tests use test::AppOn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.hpp"
#include "store/penjualan.hpp"
#include "support/app_env.hpp"
#include "support/test_db.hpp"

namespace kel::test {

inline CartItem line(const std::string& kode, int64_t qty, double harga = 1000) {
    return CartItem{kode, "Barang " + kode, harga, qty, "Pcs", 0, harga * static_cast<double>(qty)};
}

// A cash cart whose amounts add up; callers change what their case is about.
inline Transaction cart(std::vector<CartItem> items, double bayar = 0) {
    Transaction t;
    t.Kasir = "Sari";
    t.Shift = "Pagi";
    t.PelangganNama = "Umum";
    t.Metode = "TUNAI";
    t.CaraBayar = "TUNAI";
    for (const auto& it : items) t.Subtotal += it.Total;
    t.TotalAkhir = t.Subtotal;
    t.Items = std::move(items);
    t.Bayar = bayar > 0 ? bayar : t.TotalAkhir;
    return t;
}

class SalesDB : public StoreTest {
protected:
    db::Pool& pool() { return store->DB(); }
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
