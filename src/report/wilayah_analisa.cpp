/*
 * Builds a per-region sales report. Each customer's completed sales count, revenue and cost are
 * gathered in one of two ways: from the daily rekap_pelanggan summary when the period bounds are
 * calendar dates, otherwise straight from penjualan and its items. susunAnalisa does the shared
 * part for both. It files each customer under a region by climbing the region tree towards the
 * chosen level, then sums the buckets into rows, adds an unassigned row and the totals, and sorts
 * the rows.
 */
#include "report/wilayah_analisa.hpp"

#include <algorithm>
#include <unordered_map>

#include "report/rekap_baca.hpp"

namespace kel {

// Loads all regions keyed by id; a null parent becomes 0, which the tree walk below treats as the
// top.
Result<PetaWilayah> muatPetaWilayah(Store& s) {
    KTRY_SET(auto rows, s.DB().query<WilayahNode>("SELECT id, kode, nama, level, COALESCE(parent_id,0) AS parentId FROM wilayah"));
    PetaWilayah peta;
    for (auto& w : rows) peta[w.ID] = std::move(w);
    return peta;
}

// Turns one bucket's sums into a report row. With peta null, as for the unassigned row, Induk
// stays empty. Example: omzet 200, hpp 150, trx 4 gives margin 50, 25% and an average of 50; zero
// revenue or no sales give 0 instead of dividing.
WilayahStat statDari(const PetaWilayah* peta, const BucketWilayah& b, const WilayahNode& w) {
    WilayahStat st;
    st.WilayahID = w.ID;
    st.Kode = w.Kode;
    st.Nama = w.Nama;
    st.Level = w.Level;
    if (peta && w.ParentID != 0) {
        if (auto it = peta->find(w.ParentID); it != peta->end()) st.Induk = it->second.Nama;
    }
    st.Trx = b.Trx;
    st.Omzet = b.Omzet;
    st.HPP = b.HPP;
    st.Margin = b.Omzet - b.HPP;
    st.MarginPct = b.Omzet > 0 ? st.Margin / b.Omzet * 100 : 0;
    st.RataTransaksi = b.Trx >= 1 ? b.Omzet / static_cast<double>(b.Trx) : 0;
    st.JumlahPelanggan = b.Pelanggan;
    return st;
}

namespace {

// A customer's completed sales in the period: their count, revenue and cost (`id`: none for the
// sales without a customer).
struct PerPelanggan {
    std::optional<int64_t> id;
    int64_t trx = 0;
    double omzet = 0, hpp = 0;
    KEL_FIELDS(PerPelanggan, F("id", &PerPelanggan::id), F("trx", &PerPelanggan::trx), F("omzet", &PerPelanggan::omzet),
               F("hpp", &PerPelanggan::hpp))
};
using PenjualanPelanggan = std::unordered_map<int64_t, PerPelanggan>;

Result<AnalisaWilayah> susunAnalisa(Store& s, int level, const std::string& dari, const std::string& sampai,
                                    const PenjualanPelanggan& pelanggan);

}  // namespace

// Reads completed sales directly with two grouped queries sharing one filter and its args: count
// and revenue per customer from penjualan, then cost from the items. The cost is queried
// separately so that COUNT(*) counts sales rather than item rows.
Result<AnalisaWilayah> analisaWilayahLangsung(Store& s, int level, const std::string& dari, const std::string& sampai) {
    auto& pool = s.DB();
    std::string filter = " WHERE p.status = 'SELESAI'";
    db::Args args;
    if (!dari.empty()) {
        filter += " AND p.tanggal >= ?";
        args.emplace_back(dari);
    }
    if (!sampai.empty()) {
        filter += " AND p.tanggal <= ?";
        args.emplace_back(sampai);
    }

    PenjualanPelanggan pelanggan;
    KTRY_SET(auto jual, pool.query<PerPelanggan>("SELECT p.pelanggan_id AS id, COUNT(*) AS trx, "
                                                 "COALESCE(SUM(p.total),0) AS omzet FROM penjualan p" +
                                                     filter + " GROUP BY p.pelanggan_id",
                                                 args));
    for (const auto& r : jual) {
        if (!r.id) continue;  // sales without a customer take no part
        pelanggan[*r.id] = r;
    }
    // Cost is purchase price times qty over the items of the same filtered sales; it is merged
    // only into customers the first query found.
    KTRY_SET(auto biaya, pool.query<PerPelanggan>("SELECT p.pelanggan_id AS id, COALESCE(SUM(pi.harga_beli * pi.qty),0) "
                                                  "AS hpp FROM penjualan_item pi JOIN penjualan p ON p.id = pi.penjualan_id" +
                                                      filter + " GROUP BY p.pelanggan_id",
                                                  args));
    for (const auto& r : biaya) {
        if (!r.id) continue;
        if (auto it = pelanggan.find(*r.id); it != pelanggan.end()) it->second.hpp = r.hpp;
    }
    return susunAnalisa(s, level, dari, sampai, pelanggan);
}

Result<AnalisaWilayah> GetAnalisaWilayah(Store& s, int level, const std::string& dari, const std::string& sampai) {
    // Bounds that are not calendar dates make periodeRekap give none, and only then is the slower
    // direct path taken.
    const auto pr = periodeRekap(dari, sampai);
    if (!pr) return analisaWilayahLangsung(s, level, dari, sampai);
    // A customer that is gone no longer owns its sales (they lost their customer with it).
    KTRY_SET(auto rows, s.DB().query<PerPelanggan>("SELECT r.pelanggan_id AS id, SUM(r.trx) AS trx, SUM(r.total) AS omzet, "
                                                   "SUM(r.hpp) AS hpp FROM rekap_pelanggan r "
                                                   "JOIN pelanggan pl ON pl.id = r.pelanggan_id "
                                                   "WHERE r.tanggal BETWEEN ? AND ? GROUP BY r.pelanggan_id",
                                                   {pr->dari, pr->sampai}));
    PenjualanPelanggan pelanggan;
    // The inner join with pelanggan keeps only rows of customers that still exist, so sales
    // without a customer take no part here either.
    for (const auto& r : rows) pelanggan[r.id.value_or(0)] = r;
    return susunAnalisa(s, level, dari, sampai, pelanggan);
}

namespace {

Result<AnalisaWilayah> susunAnalisa(Store& s, int level, const std::string& dari, const std::string& sampai,
                                    const PenjualanPelanggan& pelanggan) {
    AnalisaWilayah a;
    a.Dari = dari;
    a.Sampai = sampai;
    // Any level outside 1..3 is analysed as level 2.
    a.Level = (level >= 1 && level <= 3) ? level : 2;
    a.LevelNama = "Wilayah Tingkat " + std::to_string(a.Level);
    KTRY_SET(const PetaWilayah peta, muatPetaWilayah(s));
    struct Tempat {
        int64_t id = 0, wilayahId = 0;
        KEL_FIELDS(Tempat, F("id", &Tempat::id), F("wilayahId", &Tempat::wilayahId))
    };
    // Every customer's region, 0 where it has none; a customer missing from this map is also
    // treated as having none.
    KTRY_SET(auto tempat, s.DB().query<Tempat>("SELECT id, COALESCE(wilayah_id,0) AS wilayahId FROM pelanggan"));
    std::unordered_map<int64_t, int64_t> wilayahPelanggan;
    for (const auto& r : tempat) wilayahPelanggan[r.id] = r.wilayahId;

    std::map<int64_t, BucketWilayah> buckets;
    // Created only when some customer has no region, so the unassigned row appears only then.
    std::optional<BucketWilayah> tanpa;
    for (const auto& [id, pp] : pelanggan) {
        int64_t r = 0;
        if (auto it = wilayahPelanggan.find(id); it != wilayahPelanggan.end()) r = it->second;
        BucketWilayah* b = nullptr;
        if (r == 0) {
            if (!tanpa) tanpa.emplace();
            b = &*tanpa;
        } else {
            // Walk up towards the analysed level. A region at or above that level (a smaller level
            // number) stops the walk, so its customers stay in it instead of climbing past the
            // analysed level to the top of the tree.
            int64_t cur = r;
            // At most three steps up. The walk also stops at a region missing from the map, at the
            // top of the tree, or at a region that names itself as parent. Example: a level-3
            // region analysed at level 1 climbs to its level-2 parent, then its level-1
            // grandparent, and stops there.
            for (int step = 0; step < 3; ++step) {
                auto it = peta.find(cur);
                if (it == peta.end()) break;
                const auto& w = it->second;
                if (w.Level <= a.Level || w.ParentID == 0 || w.ParentID == w.ID) break;
                cur = w.ParentID;
            }
            b = &buckets[cur];
        }
        b->Trx += pp.trx;
        b->Omzet += pp.omzet;
        b->HPP += pp.hpp;
        // Pelanggan counts customers, one for each entry of the map.
        b->Pelanggan += 1;
    }

    for (const auto& [id, b] : buckets) {
        auto it = peta.find(id);
        // Because this skips the bucket, those customers' sales are also left out of the totals
        // below.
        if (it == peta.end()) continue;  // a customer pointing at a region that no longer exists
        a.Baris.push_back(statDari(&peta, b, it->second));
    }
    if (tanpa) a.TanpaWilayah = statDari(nullptr, *tanpa, WilayahNode{0, "", "Tidak Ditentukan", a.Level, 0});

    // Totals are summed from the rows that remain plus the unassigned row, so they always match
    // what the report shows.
    for (const auto& w : a.Baris) {
        a.TotalTrx += w.Trx;
        a.TotalOmzet += w.Omzet;
        a.TotalHPP += w.HPP;
    }
    if (a.TanpaWilayah) {
        a.TotalTrx += a.TanpaWilayah->Trx;
        a.TotalOmzet += a.TanpaWilayah->Omzet;
        a.TotalHPP += a.TanpaWilayah->HPP;
    }
    a.TotalMargin = a.TotalOmzet - a.TotalHPP;
    a.MarginPct = a.TotalOmzet > 0 ? a.TotalMargin / a.TotalOmzet * 100 : 0;
    // Highest revenue first; equal revenues are ordered by name so the order is stable between
    // runs.
    std::sort(a.Baris.begin(), a.Baris.end(), [](const WilayahStat& x, const WilayahStat& y) {
        if (x.Omzet != y.Omzet) return x.Omzet > y.Omzet;
        return x.Nama < y.Nama;
    });
    return a;
}

}  // namespace

}  // namespace kel
