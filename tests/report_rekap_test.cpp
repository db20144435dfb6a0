// The dashboard and the sales reports answer from the sales summaries, the stock movement report
// from the summary of the stock ledger. On a generated shop of a few thousand sales they must give
// exactly what the statements over the sales, their lines and the ledger give, whether the
// summaries were rebuilt from rows loaded around the program or kept by checkouts and other
// documents (also ones finished on an earlier date than the last); and with eight tills checking
// out at once the summaries must equal a fresh rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "common/record.hpp"
#include "report/dashboard.hpp"
#include "report/laporan.hpp"
#include "report/rekap_baca.hpp"
#include "report/wilayah_analisa.hpp"
#include "sales_fixture.hpp"
#include "schema/rekap.hpp"
#include "schema/ringkasan.hpp"
#include "store/opname.hpp"
#include "store/pembelian.hpp"
#include "store/produk.hpp"
#include "store/retur.hpp"

namespace kel::test {
namespace {

TEST(RekapPeriode, PiecesAPeriodIntoYearsMonthsAndDays) {
    struct Kasus {
        const char *dari, *sampai, *kondisi;
        std::vector<std::string> args;
    };
    const std::string hari = "(tingkat = ? AND awal BETWEEN ? AND ?)", satu = "(tingkat = ? AND awal = ?)";
    const std::string satuAwal = "(" + satu + ")", rentang = "(" + hari + ")";
    const std::string duaRentang = "(" + hari + " OR " + hari + ")";
    const std::string tigaPotong = "(" + hari + " OR " + hari + " OR " + hari + ")";
    const std::string awalBulan = "(" + hari + " OR " + satu + " OR " + hari + ")";
    const Kasus kasus[] = {
        {"2025-01-01", "2025-12-31", satuAwal.c_str(), {"T", "2025-01-01"}},
        {"2024-02-01", "2024-02-29", satuAwal.c_str(), {"B", "2024-02-01"}},
        {"2023-02-01", "2023-02-28", satuAwal.c_str(), {"B", "2023-02-01"}},
        {"2024-02-01", "2024-02-28", rentang.c_str(), {"H", "2024-02-01", "2024-02-28"}},
        {"2025-02-27", "2025-02-27", satuAwal.c_str(), {"H", "2025-02-27"}},
        {"2024-12-30", "2025-03-02", tigaPotong.c_str(),
         {"H", "2024-12-30", "2024-12-31", "B", "2025-01-01", "2025-02-01", "H", "2025-03-01", "2025-03-02"}},
        {"2024-11-15", "", awalBulan.c_str(),
         {"H", "2024-11-15", "2024-11-30", "B", "2024-12-01", "T", "2025-01-01", "9999-01-01"}},
        {"", "2024-03-31", duaRentang.c_str(),
         {"T", "1000-01-01", "2023-01-01", "B", "2024-01-01", "2024-03-01"}},
        {"", "", rentang.c_str(), {"T", "1000-01-01", "9999-01-01"}},
        {"2025-03-01", "2025-02-01", "(1 = 0)", {}},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(std::string(k.dari) + " .. " + k.sampai);
        const auto p = periodeRekap(k.dari, k.sampai);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->kondisiProduk, k.kondisi);
        std::vector<std::string> args;
        for (const auto& a : p->argsProduk) args.push_back(std::get<std::string>(a.value()));
        EXPECT_EQ(args, k.args);
    }
    EXPECT_FALSE(periodeRekap("2025-02-30", ""));
    EXPECT_FALSE(periodeRekap("", "kemarin"));
}

// Best sellers over several days where the winner is never among any one day's best: each day
// twenty products of that day sell for more than it does, yet over the three days it sells for
// the most, under one code written in two letter cases and under two names.
class TerlarisTersebar : public SalesDB {};

TEST_F(TerlarisTersebar, AProductNeverAmongADaysBestStillWins) {
    std::string jual, baris;
    db::Args argsJual, argsBaris;
    for (int hari = 1; hari <= 3; ++hari) {
        const std::string tgl = fmt::format("2025-03-0{}", hari + 1);
        auto tambah = [&](const std::string& kode, const std::string& nama, double omzet) {
            const std::string id = fmt::format("TRX-{}-{}", tgl, kode);
            jual += jual.empty() ? "(?,?,?,?,'Ani','Pagi','TUNAI',?,?,?,0,'SELESAI')" : ",(?,?,?,?,'Ani','Pagi','TUNAI',?,?,?,0,'SELESAI')";
            argsJual.insert(argsJual.end(), {id, id, tgl + " 10:00:00", tgl, omzet, omzet, omzet});
            baris += baris.empty() ? "(?,?,?,?,1,?,0)" : ",(?,?,?,?,1,?,0)";
            argsBaris.insert(argsBaris.end(), {id, kode, nama, omzet, omzet});
        };
        for (int i = 0; i < 20; ++i) tambah(fmt::format("D{}{:02d}", hari, i), "Barang harian", 100 + 20 * hari + i);
        tambah(hari == 2 ? "x001" : "X001", hari == 2 ? "Xb" : "Xa", 99);
    }
    exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, metode, subtotal, total, bayar, kembali, status) VALUES " +
             jual,
         argsJual);
    exec("INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total, harga_beli) VALUES " + baris, argsBaris);
    ASSERT_TRUE(bangunUlangRingkasan(*store));

    // The largest limits leave the bounds aside and read every row.
    for (int limit : {1, 3, 61, 100, 5000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(limit);
        auto cepat = GetProdukTerlaris(*store, "2025-03-02", "2025-03-04", limit);
        auto langsung = produkTerlarisLangsung(*store, "2025-03-02", "2025-03-04", limit);
        ASSERT_TRUE(cepat && langsung);
        ASSERT_EQ(cepat->size(), static_cast<size_t>(std::min(limit, 61)));
        EXPECT_EQ(toJSON(*cepat), toJSON(*langsung));
        EXPECT_EQ(cepat->front().Nama, "Xb");
        EXPECT_DOUBLE_EQ(cepat->front().Qty, 3);
        EXPECT_DOUBLE_EQ(cepat->front().Omzet, 297);
    }
}

// Every summary row, in key order, as text.
std::vector<std::string> isiRekap(Store& s) {
    std::vector<std::string> out;
    for (const char* sql : {"SELECT tanggal, kasir, metode, trx, total, bayar, kembali, hpp FROM rekap_jual "
                            "ORDER BY tanggal, kasir, metode",
                            "SELECT tanggal, pelanggan_id, trx, total, hpp FROM rekap_pelanggan ORDER BY tanggal, pelanggan_id",
                            "SELECT tingkat, awal, kode, nama, qty, omzet FROM rekap_produk ORDER BY tingkat, awal, kode",
                            "SELECT tingkat, awal, kode, masuk, keluar, akhir_waktu, akhir_id, saldo_akhir, awal_waktu, awal_id, "
                            "saldo_awal FROM rekap_mutasi ORDER BY tingkat, awal, kode"}) {
        auto rows = s.DB().query(sql);
        EXPECT_TRUE(rows) << sql;
        if (!rows) continue;
        for (const auto& r : *rows) {
            std::string line = sql;
            for (size_t i = 0; i < r.size(); ++i) line += "|" + r.str(i);
            out.push_back(std::move(line));
        }
    }
    return out;
}

// The stock movement report as one statement straight over the ledger, grouped row by row.
LaporanMutasiStok mutasiLangsung(Store& s, const std::string& dari, const std::string& sampai) {
    LaporanMutasiStok lm;
    lm.Dari = dari;
    lm.Sampai = sampai;
    std::string filter = " WHERE 1=1";
    db::Args args{dari.empty() ? "0000-00-00" : dari, sampai.empty() ? "9999-12-31" : sampai};
    if (!dari.empty()) {
        filter += " AND m.tanggal >= ?";
        args.emplace_back(dari);
    }
    if (!sampai.empty()) {
        filter += " AND m.tanggal <= ?";
        args.emplace_back(sampai);
    }
    auto rows = s.DB().query(
        "SELECT m.kode, COALESCE(MAX(pr.nama), m.kode), COALESCE(MAX(pr.satuan),''), "
        "COALESCE(SUM(CASE WHEN m.delta > 0 THEN m.delta ELSE 0 END),0), "
        "COALESCE(SUM(CASE WHEN m.delta < 0 THEN -m.delta ELSE 0 END),0), "
        "(SELECT saldo FROM mutasi_stok WHERE kode = m.kode AND tanggal < ? ORDER BY waktu DESC, id DESC LIMIT 1), "
        "(SELECT saldo FROM mutasi_stok WHERE kode = m.kode AND tanggal <= ? ORDER BY waktu DESC, id DESC LIMIT 1) "
        "FROM mutasi_stok m LEFT JOIN produk pr ON pr.kode = m.kode" +
            filter + " GROUP BY m.kode ORDER BY m.kode",
        args);
    EXPECT_TRUE(rows);
    if (!rows) return lm;
    for (const auto& r : *rows) {
        MutasiStokRow m{r.str(0), r.str(1), r.str(2), 0, r.f64(3), r.f64(4), 0};
        m.StokAkhir = r.isNull(6) ? 0 : r.f64(6);
        m.StokAwal = r.isNull(5) ? m.StokAkhir - (m.Masuk - m.Keluar) : r.f64(5);
        lm.TotalMasuk += m.Masuk;
        lm.TotalKeluar += m.Keluar;
        lm.Baris.push_back(std::move(m));
    }
    lm.TotalProduk = static_cast<int64_t>(lm.Baris.size());
    return lm;
}

// Best sellers in a fixed order among equal revenues (the statements leave ties in any order).
json urutTerlaris(std::vector<ProdukTerlarisRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.Omzet != b.Omzet ? a.Omzet > b.Omzet : a.Kode < b.Kode;
    });
    return toJSON(rows);
}

// A shop after fifteen months: products (two inactive, one deleted after it sold, one sold under
// two names), customers in a region tree (some without a region, one deleted after buying), three
// cashiers and three payment methods, cancelled sales, whole weeks and a month without sales.
// Prices and quantities are whole numbers, so every sum is exact in any order.
class RekapToko : public SalesDB {
protected:
    void SetUp() override {
        SalesDB::SetUp();
        std::mt19937 rng(20250227);
        auto acak = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const std::string now = "2025-02-27 08:00:00";
        exec("DELETE FROM harga_level");
        exec("DELETE FROM produk");
        exec("DELETE FROM mutasi_stok");
        for (int i = 0; i < 60; ++i)
            exec("INSERT INTO produk (kode, nama, satuan, harga_beli, harga_jual, stok, stok_min, aktif, created_at, "
                 "updated_at) VALUES (?,?,'Pcs',?,?,?,?,?,?,?)",
                 {fmt::format("R{:03d}", i), fmt::format("Barang {:03d}", i), 100 * (i + 7), 130 * (i + 7) + 7 * i,
                  acak(-3, 40), acak(0, 10), i % 25 == 24 ? 0 : 1, now, now});
        int64_t wilayah[6];
        const char* namaWilayah[] = {"Jawa Barat", "Bandung", "Coblong", "Bogor", "Banten", "Cibinong"};
        const int level[] = {1, 2, 3, 2, 1, 3};
        const int induk[] = {-1, 0, 1, 0, -1, 3};
        for (int i = 0; i < 6; ++i) {
            auto r = sql().exec("INSERT INTO wilayah (kode, nama, level, parent_id, created_at) VALUES (?,?,?,?,?)",
                                {fmt::format("W{}", i), namaWilayah[i], level[i],
                                 induk[i] < 0 ? std::optional<int64_t>() : std::optional<int64_t>(wilayah[induk[i]]), now});
            ASSERT_TRUE(r);
            wilayah[i] = static_cast<int64_t>(r->lastInsertId);
        }
        for (int i = 0; i < 24; ++i) {
            const std::optional<int64_t> w = i % 6 == 5 ? std::nullopt : std::optional<int64_t>(wilayah[i % 6]);
            auto r = sql().exec("INSERT INTO pelanggan (kode, nama, aktif, wilayah_id, created_at) VALUES (?,?,?,?,?)",
                                {fmt::format("PL{:02d}", i), fmt::format("Pelanggan {:02d}", i), i % 7 == 6 ? 0 : 1, w, now});
            ASSERT_TRUE(r);
            pelanggan.push_back(static_cast<int64_t>(r->lastInsertId));
        }

        const char* kasir[] = {"Ani", "Budi", "Citra"};
        const char* metode[] = {"TUNAI", "QRIS", "DEBIT"};
        std::string jual, baris, mutasi;
        db::Args argsJual, argsBaris, argsMutasi;
        std::map<int, double> saldo;
        // A ledger row; rows of one day share their time, and deliveries are booked before the
        // day's sales although they are written after them.
        auto gerak = [&](const std::string& waktu, int p, double delta) {
            saldo[p] += delta;
            mutasi += argsMutasi.empty() ? "(?,DATE(?),?,?,?,'TEST')" : ",(?,DATE(?),?,?,?,'TEST')";
            argsMutasi.insert(argsMutasi.end(), {waktu, waktu, fmt::format("R{:03d}", p), delta, saldo[p]});
        };
        auto kirim = [&] {
            if (!argsJual.empty())
                exec("INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, pelanggan_id, metode, subtotal, total, "
                     "bayar, kembali, status, ppn) VALUES " + jual, argsJual);
            if (!argsBaris.empty())
                exec("INSERT INTO penjualan_item (penjualan_id, kode, nama, harga, qty, total, harga_beli) VALUES " + baris,
                     argsBaris);
            if (!argsMutasi.empty())
                exec("INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type) VALUES " + mutasi, argsMutasi);
            jual.clear();
            baris.clear();
            mutasi.clear();
            argsJual.clear();
            argsBaris.clear();
            argsMutasi.clear();
        };
        int n = 0;
        for (int hari = 0;; ++hari) {
            const std::string tgl = fmtDate(fromLocal(2023, 11, 1 + hari, 12));
            if (tgl == "2025-02-27") break;
            if (tgl.compare(0, 7, "2024-06") == 0 || (tgl >= "2024-12-20" && tgl <= "2024-12-31")) continue;
            for (int k = acak(3, 9); k > 0; --k, ++n) {
                const std::string id = fmt::format("TRX-{}-{:04d}", tgl, n);
                // A customer for half the sales; the rest are walk-ins (NULL).
                const db::Arg plg = acak(0, 1) ? db::Arg(pelanggan[acak(0, 23)]) : db::Arg(nullptr);
                double total = 0;
                for (int b = acak(1, 4); b > 0; --b) {
                    const int p = acak(0, 59);
                    const int qty = acak(1, 5);
                    const double harga = 130 * (p + 7) + 7 * p;
                    // Product 3 was renamed at the start of 2024; its old name sorts after the new one.
                    const std::string nama = p == 3 && tgl < "2024-01-01" ? "Barang 003 lama" : fmt::format("Barang {:03d}", p);
                    baris += argsBaris.empty() ? "(?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?)";
                    argsBaris.insert(argsBaris.end(), {id, fmt::format("R{:03d}", p), nama, harga, qty, harga * qty,
                                                       100 * (p + 7 + (tgl < "2024-07-01" ? 0 : 1))});
                    total += harga * qty;
                    gerak(tgl + " 10:00:00", p, -qty);
                }
                const double bayar = total + acak(0, 3) * 500;
                jual += argsJual.empty() ? "(?,?,?,?,?,'Pagi',?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,'Pagi',?,?,?,?,?,?,?,?)";
                argsJual.insert(argsJual.end(), {id, id, tgl + " 10:00:00", tgl, kasir[acak(0, 2)], plg, metode[acak(0, 2)],
                                                 total, total, bayar, bayar - total, acak(0, 19) ? "SELESAI" : "BATAL",
                                                 n % 3 ? 0.0 : std::round(total / 11)});  // PPN 10 % within every third
            }
            if (hari % 10 == 0)
                for (int k = 0; k < 5; ++k) gerak(tgl + " 07:00:00", acak(0, 59), 50);
            if (argsJual.size() > 400) kirim();
        }
        kirim();
        ASSERT_GT(n, 2500);
        exec("DELETE FROM produk WHERE kode = 'R059'");  // sold, then deleted: its margin is its revenue
        auto r = bangunUlangRingkasan(*store);
        ASSERT_TRUE(r) << r.error().msg;
    }

    // Checkouts of the last day through the program itself, on several tills, with and without a
    // customer, then a return of one of them.
    void jualHariIni() {
        ClockGuard clock(2025, 2, 27, 9, 0, 0);
        const char* kasir[] = {"Ani", "Budi", "Dewi"};
        for (int i = 0; i < 30; ++i) {
            clock.set(2025, 2, 27, 9 + i / 6, i % 60, 0);
            Transaction t = cart({line(fmt::format("R{:03d}", i % 13), 1 + i % 3, 130 * (i % 13 + 7) + 7 * (i % 13)),
                                  line(fmt::format("R{:03d}", 20 + i % 7), 2, 130 * (27 + i % 7) + 7 * (20 + i % 7))});
            t.Kasir = kasir[i % 3];
            t.Metode = i % 4 ? "TUNAI" : "QRIS";
            if (i % 2) t.PelangganID = pelanggan[i % 24];
            auto r = PayAndPrint(*store, t);
            ASSERT_TRUE(r) << r.error().msg;
            if (i == 4) retur = t.ID;  // R004 is on it
        }
        auto r = CreateReturPenjualan(*store, retur, "Ani", "rusak", {ReturItem{"R004", "Barang 004", 1, 1211, 1211}});
        ASSERT_TRUE(r) << r.error().msg;
    }

    // Every summarised answer against the statements over the sales themselves.
    void samaDenganLangsung() {
        Store& s = *store;
        const std::pair<const char*, const char*> periode[] = {
            {"", ""},
            {"2024-01-01", ""},
            {"", "2024-06-30"},
            {"2024-01-01", "2024-12-31"},
            {"2024-02-01", "2024-02-29"},
            {"2024-06-01", "2024-06-30"},  // no sales
            {"2023-12-15", "2025-01-10"},
            {"2024-11-30", "2025-02-01"},
            {"2025-02-27", "2025-02-27"},
            {"2025-03-01", "2025-02-01"},  // the wrong way round
        };
        for (const auto& [dari, sampai] : periode) {
            SCOPED_TRACE(std::string(dari) + " .. " + sampai);
            EXPECT_EQ(toJSON(*GetLaporanPenjualan(s, dari, sampai)), toJSON(*laporanPenjualanLangsung(s, dari, sampai)));
            EXPECT_EQ(toJSON(*GetLabaRugi(s, dari, sampai)), toJSON(*labaRugiLangsung(s, dari, sampai)));
            EXPECT_EQ(toJSON(*GetLaporanMutasiStok(s, dari, sampai)), toJSON(mutasiLangsung(s, dari, sampai)));
            for (int limit : {0, 5, 100}) {
                auto cepat = GetProdukTerlaris(s, dari, sampai, limit);
                auto langsung = produkTerlarisLangsung(s, dari, sampai, limit);
                ASSERT_TRUE(cepat && langsung);
                EXPECT_EQ(urutTerlaris(*cepat), urutTerlaris(*langsung)) << "limit " << limit;
            }
            for (int level : {0, 1, 2, 3})
                EXPECT_EQ(toJSON(*GetAnalisaWilayah(s, level, dari, sampai)),
                          toJSON(*analisaWilayahLangsung(s, level, dari, sampai)))
                    << "level " << level;
        }
        ClockGuard clock(2025, 2, 27, 18, 0, 0);
        for (const char* hari : {"", "2025-01-15", "2024-12-25", "2024-07-03"}) {
            SCOPED_TRACE(hari);
            EXPECT_EQ(toJSON(*Dashboard(s, hari)), toJSON(*dashboardLangsung(s, hari)));
        }
    }

    std::vector<int64_t> pelanggan;
    std::string retur;
};

TEST_F(RekapToko, RebuiltSummariesAnswerAsTheSales) {
    samaDenganLangsung();
    // The cases reach the interesting ends: sales up to the day before and none in June 2024.
    EXPECT_GT(GetLaporanPenjualan(*store, "2025-02-26", "2025-02-26")->TotalTrx, 0);
    EXPECT_EQ(GetLaporanPenjualan(*store, "2024-06-01", "2024-06-30")->TotalTrx, 0);
}

TEST_F(RekapToko, CheckoutsKeepTheSummariesAsARebuildWould) {
    jualHariIni();
    samaDenganLangsung();
    const auto dijaga = isiRekap(*store);
    ASSERT_TRUE(bangunUlangRingkasan(*store));
    EXPECT_EQ(isiRekap(*store), dijaga);
    // A customer removed from the database leaves its sales without a customer, here as in the sales.
    exec("DELETE FROM pelanggan WHERE id = ?", {pelanggan[1]});
    for (int level : {1, 3})
        EXPECT_EQ(toJSON(*GetAnalisaWilayah(*store, level, "", "")), toJSON(*analisaWilayahLangsung(*store, level, "", "")));
}

// Every kind of stock document through the program: purchases received, a stock count, returns
// both ways and sales, some of them finished on a date before the newest movements (a clock set
// back), one for a product whose first movement is dated after it. The report answers as the
// statement over the ledger, and the summary equals a fresh rebuild.
TEST_F(RekapToko, StockDocumentsOfEveryKindAlsoBackdated) {
    exec("INSERT INTO produk (kode, nama, satuan, harga_beli, harga_jual, stok, aktif, created_at, updated_at) "
         "VALUES ('R100','Barang Baru','Dus',500,700,0,1,'2025-02-01','2025-02-01')");
    jualHariIni();
    ClockGuard clock(2025, 2, 27, 15, 0, 0);
    auto terima = [&](const std::vector<PurchaseItem>& items) -> std::string {
        auto no = CreatePurchase(*store, "", "Pemasok", items, "", "TUNAI", "");
        EXPECT_TRUE(no) << no.error().msg;
        if (!no) return "";
        EXPECT_TRUE(ReceivePurchase(*store, *no));
        return *no;
    };
    auto jual = [&](std::vector<CartItem> items) -> std::string {
        Transaction t = cart(std::move(items));
        shopPrices(t);
        auto r = PayAndPrint(*store, t);
        EXPECT_TRUE(r) << r.error().msg;
        return t.ID;
    };
    const std::string pb = terima({{"R100", "Barang Baru", "Dus", 500, 12}, {"R005", "Barang 005", "Pcs", 1200, 30}});
    auto op = CreateOpname(*store, "Gudang", "");
    ASSERT_TRUE(op) << op.error().msg;
    auto detail = GetOpnameDetail(*store, *op);
    ASSERT_TRUE(detail && *detail);
    for (const auto& it : (*detail)->Items)
        if (it.Kode == "R005" || it.Kode == "R007") {
            ASSERT_TRUE(UpdateOpnameItem(*store, it.ID, it.StokSistem + (it.Kode == "R005" ? -4 : 3)));
        }
    ASSERT_TRUE(FinalizeOpname(*store, *op));
    ASSERT_TRUE(CreateReturPembelian(*store, pb, "Ani", "cacat", {ReturItem{"R005", "Barang 005", 2, 1200, 2400}}));
    clock.set(2025, 3, 5, 10, 0, 0);
    jual({line("R005", 3, 1211), line("R100", 1, 700)});

    // Finished late: the clock back in January, and for R100 before its first receipt.
    clock.set(2025, 1, 15, 16, 0, 0);
    const std::string trx = jual({line("R005", 1, 1211), line("R007", 2, 1316)});
    ASSERT_TRUE(CreateReturPenjualan(*store, trx, "Budi", "salah", {ReturItem{"R007", "Barang 007", 1, 1316, 1316}}));
    clock.set(2024, 3, 10, 8, 0, 0);
    terima({{"R100", "Barang Baru", "Dus", 450, 7}});
    // A ledger loaded around the program may hold a row dated before its time: the latest row
    // before a date is then not in the last piece before it. The summary is made anew from such a
    // ledger, and the documents that follow keep it.
    exec("INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type) "
         "VALUES ('2025-03-20 10:00:00', '2024-12-05', 'R007', 5, 77, 'TEST')");
    ASSERT_TRUE(bangunUlangRingkasan(*store));
    clock.set(2025, 1, 12, 9, 0, 0);
    jual({line("R007", 1, 1316)});

    struct Kasus {
        const char *dari, *sampai, *arti;
    };
    const Kasus kasus[] = {
        {"2025-01-01", "2025-12-31", "a year"},
        {"2024-01-01", "2024-12-31", "the year before"},
        {"2025-02-01", "2025-02-28", "a month"},
        {"2025-01-15", "2025-01-15", "the backdated day"},
        {"2025-02-26", "2025-03-02", "a few days"},
        {"2024-12-30", "2025-03-31", "days, months and days"},
        {"2024-06-01", "2024-06-30", "no movement"},
        {"2022-01-01", "2023-10-31", "before any movement"},
        {"2025-03-06", "", "after the last movement"},
        {"2025-01-16", "", "no upper bound"},
        {"", "2025-01-31", "no lower bound"},
        {"", "", "no bounds"},
        {"2025-02-31", "2025-03-10", "not a calendar date"},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(std::string(k.arti) + ": " + k.dari + " .. " + k.sampai);
        auto cepat = GetLaporanMutasiStok(*store, k.dari, k.sampai);
        ASSERT_TRUE(cepat) << cepat.error().msg;
        EXPECT_EQ(toJSON(*cepat), toJSON(mutasiLangsung(*store, k.dari, k.sampai)));
    }
    // The late receipt (written last, so its balance counts every other movement of R100) is the
    // opening of R100's February and of its 2025; the closing is the sale of March.
    for (const char* dari : {"2025-02-01", "2025-01-01"}) {
        const auto lm = GetLaporanMutasiStok(*store, dari, "2025-12-31");
        ASSERT_TRUE(lm);
        const auto r100 = std::find_if(lm->Baris.begin(), lm->Baris.end(), [](const auto& b) { return b.Kode == "R100"; });
        ASSERT_NE(r100, lm->Baris.end()) << dari;
        EXPECT_EQ(r100->StokAwal, 18) << dari;
        EXPECT_EQ(r100->StokAkhir, 11) << dari;
    }
    // A code typed in other letters than the product's own starts a new day, month and year of
    // the product: their opening is still its latest earlier row.
    clock.set(2026, 1, 2, 9, 0, 0);
    jual({line("r005", 1, 1211)});
    const auto dijaga = isiRekap(*store);
    ASSERT_TRUE(bangunUlangRingkasan(*store));
    EXPECT_EQ(isiRekap(*store), dijaga);
}

TEST_F(RekapToko, SummariesAreRebuiltOnOpening) {
    jualHariIni();
    const auto dijaga = isiRekap(*store);
    const Config cfg{.DB = store->cfg()};
    // Rows of a group changed around the program, then the group's table or stamp lost.
    struct Kasus {
        const char *kotor, *rusak, *kelompok;
    };
    const Kasus kasus[] = {
        {"DELETE FROM rekap_jual", "DROP TABLE rekap_produk", "rekap"},
        {"DELETE FROM rekap_jual", "DELETE FROM ringkasan_status WHERE nama = 'rekap'", "rekap"},
        {"DELETE FROM rekap_mutasi WHERE tingkat = 'T'", "DROP TABLE rekap_mutasi", "mutasi"},
        {"UPDATE rekap_mutasi SET saldo_akhir = saldo_akhir + 1", "DELETE FROM ringkasan_status WHERE nama = 'mutasi'",
         "mutasi"},
    };
    for (const auto& [kotor, rusak, kelompok] : kasus) {
        SCOPED_TRACE(rusak);
        execText(kotor);
        execText(rusak);
        StdoutCapture log;
        auto buka = OpenStore(cfg);
        ASSERT_TRUE(buka) << buka.error().msg;
        EXPECT_NE(log.finish().find(fmt::format("data turunan {} dibangun ulang", kelompok)), std::string::npos);
        EXPECT_EQ(isiRekap(**buka), dijaga);
        (*buka)->Close();
    }
}

// Eight tills ring up sales at once while the back office saves a product that they sell and
// runs the reports: every sale is numbered once, and the summaries equal a fresh rebuild.
TEST_F(RekapToko, EightTillsWhileAProductIsSavedAndReportsRun) {
    ClockGuard clock(2025, 2, 27, 11, 0, 0);
    constexpr int kTills = 8, kSales = 12;
    std::vector<std::vector<std::string>> nomor(kTills);
    std::atomic<bool> selesai{false};
    std::atomic<int> gagal{0}, laporan{0}, simpan{0};
    for (int till = 0; till < kTills; ++till) shopPrices(cart({line(fmt::format("R{:03d}", 10 + till), 1, 2500 + 10 * till)}));
    std::vector<std::thread> jalan;
    for (int till = 0; till < kTills; ++till)
        jalan.emplace_back([&, till] {
            for (int i = 0; i < kSales; ++i) {
                Transaction t = cart({line("R001", 1 + i % 2, 1047), line(fmt::format("R{:03d}", 10 + till), 1, 2500 + 10 * till)});
                t.Kasir = fmt::format("Kasir {}", till % 3);
                if (i % 2) t.PelangganID = pelanggan[(till + i) % 24];
                if (auto r = PayAndPrint(*store, t); r)
                    nomor[till].push_back(t.No);
                else
                    ++gagal;
            }
        });
    std::thread kantor([&] {
        auto row = GetProductRow(*store, "R001");
        ASSERT_TRUE(row && *row);
        ProductRow p = **row;
        for (int i = 0; !selesai; ++i) {
            p.Nama = fmt::format("Barang 001 v{}", i % 3);
            if (SaveProduct(*store, p)) ++simpan;
            if (GetLaporanPenjualan(*store, "2025-02-01", "2025-02-28") && GetProdukTerlaris(*store, "2025-01-01", "", 10) &&
                GetLaporanMutasiStok(*store, "2025-01-01", "2025-12-31"))
                ++laporan;
        }
    });
    for (auto& t : jalan) t.join();
    selesai = true;
    kantor.join();

    EXPECT_EQ(gagal, 0);
    EXPECT_GT(simpan, 0);
    EXPECT_GT(laporan, 0);
    std::set<std::string> unik;
    for (const auto& n : nomor) unik.insert(n.begin(), n.end());
    EXPECT_EQ(unik.size(), static_cast<size_t>(kTills * kSales)) << "every sale has a number of its own";
    EXPECT_EQ(count("SELECT COUNT(*) FROM penjualan WHERE tanggal = '2025-02-27'"), kTills * kSales);
    const auto dijaga = isiRekap(*store);
    ASSERT_TRUE(bangunUlangRingkasan(*store));
    EXPECT_EQ(isiRekap(*store), dijaga);
    samaDenganLangsung();
}

}  // namespace
}  // namespace kel::test
