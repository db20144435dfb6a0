#pragma once
// Shared pieces of the sales tests: a fresh database per test, carts over the seeded products, and
// small readers for the rows a sale leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "common/clock.hpp"
#include "store/penjualan.hpp"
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

class SalesDB : public ::testing::Test {
protected:
    void SetUp() override {
        store = openFreshStore("sales");
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        if (!store) return;
        const std::string name = store->cfg().Database;
        (void)store->Close();
        dropDatabase(name);
    }

    db::Pool& pool() { return store->DB(); }

    void exec(const std::string& sql, const db::Args& args = {}) {
        auto r = pool().exec(sql, args);
        ASSERT_TRUE(r) << sql << ": " << r.error().msg;
    }
    int64_t count(const std::string& sql, const db::Args& args = {}) {
        auto r = pool().queryRow(sql, args);
        EXPECT_TRUE(r && *r) << sql << (r ? "" : ": " + r.error().msg);
        return r && *r ? (*r)->i64(0) : -1;
    }
    double num(const std::string& sql, const db::Args& args = {}) {
        auto r = pool().queryRow(sql, args);
        EXPECT_TRUE(r && *r) << sql << (r ? "" : ": " + r.error().msg);
        return r && *r ? (*r)->f64(0) : -1e18;
    }
    double stok(const std::string& kode) { return num("SELECT stok FROM produk WHERE kode = ?", {kode}); }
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

    StorePtr store;
};

// An App opened on a new database of the private server, as the program opens it from the
// environment.
class AppOnFreshDB {
public:
    AppOnFreshDB() {
        env.set("KASIR_DATA_DIR", dir.str());
        env.set("KASIR_DB_HOST", std::string("127.0.0.1"));
        env.set("KASIR_DB_PORT", std::to_string(dbPort()));
        env.set("KASIR_DB_USER", std::string("root"));
        env.set("KASIR_DB_PASSWORD", std::string(""));
        name = freshConfig("salesapp").DB.Database;
        env.set("KASIR_DB_NAME", name);
        app = std::make_unique<App>();
    }
    ~AppOnFreshDB() {
        app.reset();
        dropDatabase(name);
    }
    StorePtr store() {
        auto s = app->db();
        EXPECT_TRUE(s) << (s ? "" : s.error().msg);
        return s ? *s : nullptr;
    }

    TempDir dir;
    EnvGuard env;
    std::string name;
    std::unique_ptr<App> app;
};

}  // namespace kel::test
