/*
 * Gathers the dashboard figures for one day. Dashboard reads the daily summary in rekap_jual while
 * a second thread reads the product figures and low-stock list, copied in after that thread
 * finishes; a date not in YYYY-MM-DD form, or one periodeRekap refuses, goes to dashboardLangsung,
 * which computes the same figures from the individual sales. On both paths the day's sales head,
 * the best sellers and the low-stock list fail the call, while bestEffort figures stay at 0. The
 * chart covers the seven days ending with the clock's today, whatever day is asked for.
 */
#include "report/dashboard.hpp"

#include <future>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "report/rekap_baca.hpp"

namespace kel {

namespace {

// The one figure of a best-effort statement: 0 when the statement or its row cannot be read.
double bestEffortF64(db::Pool& pool, std::string_view sql, const db::Args& args) {
    auto r = pool.queryRow(sql, args);
    // !r is a failed query and !*r a query that returned no row; both give 0.
    if (!r || !*r) return 0;
    return (*r)->f64(0);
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
        // On the 10th, n running from 6 to 0 gives the 4th through the 10th, oldest first.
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
    // At most five rows; equal stock is ordered by product code.
    KTRY_SET(st.StokRendah_, pool.query<StokRendah>("SELECT kode, nama, stok, stok_min AS stokMin FROM produk "
                                                    "WHERE aktif = 1 AND stok <= stok_min ORDER BY stok ASC, kode LIMIT 5"));
    return {};
}

void topProduk(const std::vector<ProdukTeratas>& top, DashboardStats& st) {
    for (const auto& p : top) st.TopProduk_.push_back({p.kode, p.nama, p.qty, p.omzet});
}

}  // namespace

Result<DashboardStats> Dashboard(Store& s, const std::string& tanggal) {
    const std::string hari = tanggal.empty() ? today() : tanggal;
    // A malformed date goes to the direct path, which still reports the text as given.
    if (!isDateYMD(hari)) return dashboardLangsung(s, tanggal);
    DashboardStats st;
    st.Tanggal = hari;
    auto& pool = s.DB();
    const db::Args day{st.Tanggal};

    // The product figures (one pass over the active products) and the low-stock list run on a
    // second connection meanwhile: they are the two longest reads besides the best sellers.
    DashboardStats produk;
    // The lambda shares the pool with this thread and writes only into produk, which is read here
    // only after get().
    auto sisiProduk = std::async(std::launch::async, [&pool, &produk]() -> Result<void> {
        // SUM(stok <= stok_min) counts the low-stock products, each comparison adding 1 or 0; a
        // missing row leaves produk's figures at their defaults.
        if (auto r = pool.queryRow("SELECT COUNT(*) AS totalProduk, COALESCE(SUM(stok <= stok_min),0) AS stokMenipis, "
                                   "COALESCE(SUM(stok * harga_beli),0) AS nilaiPersediaan FROM produk WHERE aktif = 1");
            r && *r)
            KTRY(db::fromRow(**r, produk));
        return stokRendah(pool, produk);
    });
    // Waited for on every way out, so the second read never outlives this call's data.
    struct Tunggu {
        std::future<Result<void>>& f;
        // After get() the future is no longer valid, so only an early return waits here.
        ~Tunggu() {
            if (f.valid()) f.wait();
        }
    } tunggu{sisiProduk};

    KTRY_SET(auto head, pool.queryRow("SELECT COALESCE(SUM(trx),0) AS trxHariIni, COALESCE(SUM(total),0) AS omzetHariIni, "
                                      "COALESCE(SUM(bayar),0) AS masukHariIni, COALESCE(SUM(kembali),0) AS kembaliHariIni "
                                      "FROM rekap_jual WHERE tanggal = ?",
                                      day));
    if (head) KTRY(db::fromRow(*head, st));
    // E.g. 1,500,000 over 30 transactions gives 50,000; with no transactions it stays 0 instead of
    // dividing by zero.
    st.RataTrx = st.TrxHariIni > 0 ? st.OmzetHariIni / static_cast<double>(st.TrxHariIni) : 0;
    // No upper bound: sales dated after the reported day are counted too.
    st.Omzet7Hari = bestEffortF64(pool, "SELECT COALESCE(SUM(total),0) FROM rekap_jual WHERE tanggal >= DATE_SUB(?, INTERVAL 6 DAY)",
                                  day);
    st.HoldAktif = bestEffortI64(pool, "SELECT COUNT(*) FROM hold");

    st.Grafik = hariGrafik();
    // A failed chart query leaves every day at zero; rows are matched to days by their date text,
    // so days without sales stay zero.
    if (auto r = pool.query<GrafikPoint>("SELECT DATE_FORMAT(tanggal, '%Y-%m-%d') AS tanggal, SUM(total) AS omzet, "
                                         "SUM(trx) AS trx FROM rekap_jual WHERE tanggal BETWEEN ? AND ? GROUP BY tanggal",
                                         {st.Grafik.front().Tanggal, st.Grafik.back().Tanggal});
        r) {
        for (const auto& hari : *r)
            for (auto& g : st.Grafik)
                if (hari.Tanggal == g.Tanggal) {
                    g.Omzet = hari.Omzet;
                    g.Trx = hari.Trx;
                }
    }

    // The thirty days ending with the reported day, and whatever is dated after it.
    const std::tm d = localTm(fromLocal(std::stoi(hari.substr(0, 4)), std::stoi(hari.substr(5, 2)),
                                        std::stoi(hari.substr(8, 2)) - 29, 12));
    // E.g. for the 30th the period starts on the 1st of that month.
    const auto pr = periodeRekap(fmt::format("{:04d}-{:02d}-{:02d}", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday), "");
    // Returning here still waits for the product thread through tunggu.
    if (!pr) return dashboardLangsung(s, tanggal);
    KTRY_SET(auto top, produkTeratas(pool, *pr, 5));
    topProduk(top, st);
    // Collected only after the best sellers so both reads overlap; an error from the thread fails
    // the whole call, and its figures are copied only on success.
    KTRY(sisiProduk.get());
    st.TotalProduk = produk.TotalProduk;
    st.StokMenipis = produk.StokMenipis;
    st.NilaiPersediaan = produk.NilaiPersediaan;
    st.StokRendah_ = std::move(produk.StokRendah_);
    return st;
}

// Only sales with status SELESAI count anywhere on this path.
Result<DashboardStats> dashboardLangsung(Store& s, const std::string& tanggal) {
    DashboardStats st;
    st.Tanggal = tanggal.empty() ? today() : tanggal;
    auto& pool = s.DB();
    const db::Args day{st.Tanggal};

    // Today's sales: required, everything else on the screen hangs off it.
    KTRY_SET(auto head, pool.queryRow("SELECT COUNT(*) AS trxHariIni, COALESCE(SUM(total),0) AS omzetHariIni, "
                                      "COALESCE(SUM(bayar),0) AS masukHariIni, COALESCE(SUM(kembali),0) AS kembaliHariIni "
                                      "FROM penjualan WHERE tanggal = ? AND status = 'SELESAI'",
                                      day));
    if (head) KTRY(db::fromRow(*head, st));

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
    // Seven queries, one per chart day; a missing row leaves that day at its defaults, but a row
    // that cannot be read fails the call.
    for (auto& g : st.Grafik) {
        auto r = pool.queryRow("SELECT COALESCE(SUM(total),0) AS omzet, COUNT(*) AS trx FROM penjualan "
                               "WHERE tanggal = ? AND status = 'SELESAI'",
                               {g.Tanggal});
        if (r && *r) KTRY(db::fromRow(**r, g));
    }

    // Thirty days from the reported day minus 29, again without an upper bound; MAX(nama) picks
    // one name when a code's items carry different names.
    KTRY_SET(auto top, pool.query<ProdukTeratas>("SELECT pi.kode, MAX(pi.nama) AS nama, SUM(pi.qty) AS qty, "
                                                 "SUM(pi.total) AS omzet FROM penjualan_item pi "
                                                 "JOIN penjualan p ON p.id = pi.penjualan_id "
                                                 "WHERE p.tanggal >= DATE_SUB(?, INTERVAL 29 DAY) AND p.status = 'SELESAI' "
                                                 "GROUP BY pi.kode ORDER BY omzet DESC LIMIT 5",
                                                 day));
    topProduk(top, st);
    // Here the low-stock list is read on this thread, straight into st.
    KTRY(stokRendah(pool, st));
    return st;
}

}  // namespace kel
