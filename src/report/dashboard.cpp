#include "report/dashboard.hpp"

#include <future>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "report/rekap_baca.hpp"

namespace kel {

namespace {

// One figure of a best-effort statement: 0 when the statement or its row cannot be read.
double bestEffortF64(db::Pool& pool, std::string_view sql, const db::Args& args, size_t col = 0) {
    auto r = pool.queryRow(sql, args);
    if (!r || !*r) return 0;
    return (*r)->f64(col);
}

int64_t bestEffortI64(db::Pool& pool, std::string_view sql, const db::Args& args = {}) {
    auto r = pool.queryRow(sql, args);
    if (!r || !*r) return 0;
    return (*r)->i64(0);
}

// The chart's seven days ending with the clock's today, oldest first, without figures yet.
std::vector<GrafikPoint> hariGrafik() {
    std::vector<GrafikPoint> out;
    const std::tm now = localTm(clock::now());
    for (int n = 6; n >= 0; --n) {
        const std::tm d = localTm(fromLocal(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday - n, 12));
        GrafikPoint g;
        g.Hari = fmt::format("{:02d}", d.tm_mday);
        g.Tanggal = fmt::format("{:04d}-{:02d}-{:02d}", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
        out.push_back(std::move(g));
    }
    return out;
}

// The products at or below their minimum, lowest stock first.
Result<void> stokRendah(db::Pool& pool, DashboardStats& st) {
    KTRY_SET(auto low, pool.query("SELECT kode, nama, stok, stok_min FROM produk WHERE aktif = 1 AND stok <= stok_min "
                                  "ORDER BY stok ASC, kode LIMIT 5"));
    for (const auto& r : low) st.StokRendah_.push_back({r.str(0), r.str(1), r.f64(2), r.f64(3)});
    return {};
}

// The day's sale count, revenue, cash in and change from a row of those four figures.
void hariIni(const std::optional<db::Row>& head, DashboardStats& st) {
    if (!head) return;
    st.TrxHariIni = head->i64(0);
    st.OmzetHariIni = head->f64(1);
    st.MasukHariIni = head->f64(2);
    st.KembaliHariIni = head->f64(3);
}

void topProduk(const std::vector<ProdukTeratas>& top, DashboardStats& st) {
    for (const auto& p : top) st.TopProduk_.push_back({p.kode, p.nama, p.qty, p.omzet});
}

}  // namespace

Result<DashboardStats> Dashboard(Store& s, const std::string& tanggal) {
    const std::string hari = tanggal.empty() ? today() : tanggal;
    if (!isDateYMD(hari)) return dashboardLangsung(s, tanggal);
    DashboardStats st;
    st.Tanggal = hari;
    auto& pool = s.DB();
    const db::Args day{st.Tanggal};

    // The product figures (one pass over the active products) and the low-stock list run on a
    // second connection meanwhile: they are the two longest reads besides the best sellers.
    DashboardStats produk;
    auto sisiProduk = std::async(std::launch::async, [&pool, &produk]() -> Result<void> {
        if (auto r = pool.queryRow("SELECT COUNT(*), COALESCE(SUM(stok <= stok_min),0), COALESCE(SUM(stok * harga_beli),0) "
                                   "FROM produk WHERE aktif = 1");
            r && *r) {
            produk.TotalProduk = (*r)->i64(0);
            produk.StokMenipis = (*r)->i64(1);
            produk.NilaiPersediaan = (*r)->f64(2);
        }
        return stokRendah(pool, produk);
    });
    // Waited for on every way out, so the second read never outlives this call's data.
    struct Tunggu {
        std::future<Result<void>>& f;
        ~Tunggu() {
            if (f.valid()) f.wait();
        }
    } tunggu{sisiProduk};

    KTRY_SET(auto head, pool.queryRow("SELECT COALESCE(SUM(trx),0), COALESCE(SUM(total),0), COALESCE(SUM(bayar),0), "
                                      "COALESCE(SUM(kembali),0) FROM rekap_jual WHERE tanggal = ?",
                                      day));
    hariIni(head, st);
    st.RataTrx = st.TrxHariIni > 0 ? st.OmzetHariIni / static_cast<double>(st.TrxHariIni) : 0;
    st.Omzet7Hari = bestEffortF64(pool, "SELECT COALESCE(SUM(total),0) FROM rekap_jual WHERE tanggal >= DATE_SUB(?, INTERVAL 6 DAY)",
                                  day);
    st.HoldAktif = bestEffortI64(pool, "SELECT COUNT(*) FROM hold");

    st.Grafik = hariGrafik();
    if (auto r = pool.query("SELECT DATE_FORMAT(tanggal, '%Y-%m-%d'), SUM(total), SUM(trx) FROM rekap_jual "
                            "WHERE tanggal BETWEEN ? AND ? GROUP BY tanggal",
                            {st.Grafik.front().Tanggal, st.Grafik.back().Tanggal});
        r) {
        for (const auto& row : *r)
            for (auto& g : st.Grafik)
                if (row.str(0) == g.Tanggal) {
                    g.Omzet = row.f64(1);
                    g.Trx = row.i64(2);
                }
    }

    // The thirty days ending with the reported day, and whatever is dated after it.
    const std::tm d = localTm(fromLocal(std::stoi(hari.substr(0, 4)), std::stoi(hari.substr(5, 2)),
                                        std::stoi(hari.substr(8, 2)) - 29, 12));
    const auto pr = periodeRekap(fmt::format("{:04d}-{:02d}-{:02d}", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday), "");
    if (!pr) return dashboardLangsung(s, tanggal);
    KTRY_SET(auto top, produkTeratas(pool, *pr, 5));
    topProduk(top, st);
    KTRY(sisiProduk.get());
    st.TotalProduk = produk.TotalProduk;
    st.StokMenipis = produk.StokMenipis;
    st.NilaiPersediaan = produk.NilaiPersediaan;
    st.StokRendah_ = std::move(produk.StokRendah_);
    return st;
}

Result<DashboardStats> dashboardLangsung(Store& s, const std::string& tanggal) {
    DashboardStats st;
    st.Tanggal = tanggal.empty() ? today() : tanggal;
    auto& pool = s.DB();
    const db::Args day{st.Tanggal};

    // Today's sales: required, everything else on the screen hangs off it.
    KTRY_SET(auto head, pool.queryRow("SELECT COUNT(*), COALESCE(SUM(total),0), COALESCE(SUM(bayar),0), "
                                      "COALESCE(SUM(kembali),0) FROM penjualan WHERE tanggal = ? AND status = 'SELESAI'",
                                      day));
    hariIni(head, st);

    // Best-effort figures: a failure leaves the figure at 0.
    st.RataTrx = bestEffortF64(pool, "SELECT COALESCE(AVG(total),0) FROM penjualan WHERE tanggal = ? AND status = 'SELESAI'",
                               day);
    st.Omzet7Hari = bestEffortF64(pool,
                                  "SELECT COALESCE(SUM(total),0) FROM penjualan WHERE status = 'SELESAI' "
                                  "AND tanggal >= DATE_SUB(?, INTERVAL 6 DAY)",
                                  day);
    st.TotalProduk = bestEffortI64(pool, "SELECT COUNT(*) FROM produk WHERE aktif = 1");
    st.StokMenipis = bestEffortI64(pool, "SELECT COUNT(*) FROM produk WHERE aktif = 1 AND stok <= stok_min");
    st.HoldAktif = bestEffortI64(pool, "SELECT COUNT(*) FROM hold");
    st.NilaiPersediaan =
        bestEffortF64(pool, "SELECT COALESCE(SUM(stok * harga_beli),0) FROM produk WHERE aktif = 1", {});

    // The chart: the seven days ending with the clock's today, oldest first.
    st.Grafik = hariGrafik();
    for (auto& g : st.Grafik) {
        auto r = pool.queryRow("SELECT COALESCE(SUM(total),0), COUNT(*) FROM penjualan WHERE tanggal = ? AND status = 'SELESAI'",
                               {g.Tanggal});
        if (r && *r) {
            g.Omzet = (*r)->f64(0);
            g.Trx = (*r)->i64(1);
        }
    }

    KTRY_SET(auto top, pool.query("SELECT pi.kode, MAX(pi.nama) AS nama, SUM(pi.qty) AS q, SUM(pi.total) AS t "
                                  "FROM penjualan_item pi JOIN penjualan p ON p.id = pi.penjualan_id "
                                  "WHERE p.tanggal >= DATE_SUB(?, INTERVAL 29 DAY) AND p.status = 'SELESAI' "
                                  "GROUP BY pi.kode ORDER BY t DESC LIMIT 5",
                                  day));
    topProduk(produkTeratasDari(top), st);
    KTRY(stokRendah(pool, st));
    return st;
}

}  // namespace kel
