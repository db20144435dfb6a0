/*
 * Gathers the back-office dashboard figures for one day, or for today when none is given, from the
 * store's pool. Today's sales totals, the top products and the low-stock list are required: a
 * failed query there ends the call with that error. The remaining figures and each chart day are
 * best-effort, so a failed or empty read leaves them at their default. The chart is built from the
 * clock's own today, not from the requested day.
 */
#include "store/dashboard.hpp"

#include <fmt/format.h>

#include "common/clock.hpp"

namespace kel {

namespace {

// One figure of a best-effort statement: 0 when the statement or its row cannot be read.
double bestEffortF64(db::Pool& pool, std::string_view sql, const db::Args& args, size_t col = 0) {
    auto r = pool.queryRow(sql, args);
    // A failed query and a statement with no row both land here. An aggregate without GROUP BY
    // otherwise always gives one row.
    if (!r || !*r) return 0;
    return (*r)->f64(col);
}

int64_t bestEffortI64(db::Pool& pool, std::string_view sql, const db::Args& args = {}) {
    auto r = pool.queryRow(sql, args);
    if (!r || !*r) return 0;
    return (*r)->i64(0);
}

}  // namespace

Result<DashboardStats> Dashboard(Store& s, const std::string& tanggal) {
    DashboardStats st;
    st.Tanggal = tanggal.empty() ? today() : tanggal;
    auto& pool = s.DB();
    const db::Args day{st.Tanggal};

    // Today's sales: required, everything else on the screen hangs off it.
    KTRY_SET(auto head, pool.queryRow("SELECT COUNT(*), COALESCE(SUM(total),0), COALESCE(SUM(bayar),0), "
                                      "COALESCE(SUM(kembali),0) FROM penjualan WHERE tanggal = ? AND status = 'SELESAI'",
                                      day));
    if (head) {
        st.TrxHariIni = head->i64(0);
        st.OmzetHariIni = head->f64(1);
        st.MasukHariIni = head->f64(2);
        st.KembaliHariIni = head->f64(3);
    }

    // Best-effort figures: a failure leaves the figure at 0.
    st.RataTrx = bestEffortF64(pool, "SELECT COALESCE(AVG(total),0) FROM penjualan WHERE tanggal = ? AND status = 'SELESAI'",
                               day);
    // Only a lower bound is set. For a chosen day D this sums every completed sale dated D-6 or
    // later, so it covers seven days when D is today.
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
    const std::tm now = localTm(clock::now());
    for (int n = 6; n >= 0; --n) {
        // n runs from 6 down to 0, so the oldest day is pushed first. On the 3rd, n = 6 asks for
        // day -3 of this month, which is handed to fromLocal as it stands, at noon.
        const std::tm d = localTm(fromLocal(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday - n, 12));
        GrafikPoint g;
        g.Hari = fmt::format("{:02d}", d.tm_mday);
        g.Tanggal = fmt::format("{:04d}-{:02d}-{:02d}", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
        auto r = pool.queryRow("SELECT COALESCE(SUM(total),0), COUNT(*) FROM penjualan WHERE tanggal = ? AND status = 'SELESAI'",
                               {g.Tanggal});
        if (r && *r) {
            g.Omzet = (*r)->f64(0);
            g.Trx = (*r)->i64(1);
        }
        st.Grafik.push_back(std::move(g));
    }

    // Picks the best five codes by summed line total over completed sales dated from 29 days
    // before the chosen day onward. MAX(nama) gives each code a single name when its lines carry
    // different names.
    KTRY_SET(auto top, pool.query("SELECT pi.kode, MAX(pi.nama) AS nama, SUM(pi.qty) AS q, SUM(pi.total) AS t "
                                  "FROM penjualan_item pi JOIN penjualan p ON p.id = pi.penjualan_id "
                                  "WHERE p.tanggal >= DATE_SUB(?, INTERVAL 29 DAY) AND p.status = 'SELESAI' "
                                  "GROUP BY pi.kode ORDER BY t DESC LIMIT 5",
                                  day));
    for (const auto& r : top) st.TopProduk_.push_back({r.str(0), r.str(1), r.f64(2), r.f64(3)});

    KTRY_SET(auto low, pool.query("SELECT kode, nama, stok, stok_min FROM produk WHERE aktif = 1 AND stok <= stok_min "
                                  "ORDER BY stok ASC, kode LIMIT 5"));
    // Products with the fewest in stock come first, with the code breaking ties.
    for (const auto& r : low) st.StokRendah_.push_back({r.str(0), r.str(1), r.f64(2), r.f64(3)});
    return st;
}

}  // namespace kel
