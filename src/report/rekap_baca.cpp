#include "report/rekap_baca.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "common/clock.hpp"

namespace kel {

namespace {

struct Ymd {
    int y = 0, m = 0, d = 0;
    bool operator<=(const Ymd& o) const { return std::tie(y, m, d) <= std::tie(o.y, o.m, o.d); }
    std::string text() const { return fmt::format("{:04d}-{:02d}-{:02d}", y, m, d); }
};

int hariDalamBulan(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

Ymd bacaTanggal(const std::string& s) { return {std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2))}; }

}  // namespace

std::optional<PeriodeRekap> periodeRekap(const std::string& dari, const std::string& sampai) {
    if ((!dari.empty() && !isDateYMD(dari)) || (!sampai.empty() && !isDateYMD(sampai))) return std::nullopt;
    PeriodeRekap pr;
    // No bound: the whole range a DATE column holds.
    pr.dari = dari.empty() ? "1000-01-01" : dari;
    pr.sampai = sampai.empty() ? "9999-12-31" : sampai;
    const Ymd hi = bacaTanggal(pr.sampai);
    if (hi.y < 1000) return std::nullopt;
    Ymd cur = bacaTanggal(pr.dari);
    if (cur.y < 1000) cur = {1000, 1, 1};

    // Walk the period from its start, taking a whole year where one starts and fits, else a whole
    // month, else a day; neighbouring pieces of the same size make one range of start dates.
    struct Potongan {
        char tingkat;
        Ymd awal, akhir;  // first and last start date
    };
    std::vector<Potongan> potongan;
    auto ambil = [&](char t, const Ymd& awal) {
        if (!potongan.empty() && potongan.back().tingkat == t)
            potongan.back().akhir = awal;
        else
            potongan.push_back({t, awal, awal});
    };
    while (cur <= hi) {
        if (cur.m == 1 && cur.d == 1 && Ymd{cur.y, 12, 31} <= hi) {
            ambil('T', cur);
            cur = {cur.y + 1, 1, 1};
        } else if (cur.d == 1 && Ymd{cur.y, cur.m, hariDalamBulan(cur.y, cur.m)} <= hi) {
            ambil('B', cur);
            cur = cur.m == 12 ? Ymd{cur.y + 1, 1, 1} : Ymd{cur.y, cur.m + 1, 1};
        } else {
            ambil('H', cur);
            if (cur.d < hariDalamBulan(cur.y, cur.m))
                ++cur.d;
            else
                cur = cur.m == 12 ? Ymd{cur.y + 1, 1, 1} : Ymd{cur.y, cur.m + 1, 1};
        }
        if (cur.y > 9999) break;
    }
    if (potongan.empty()) {
        pr.kondisiProduk = "(1 = 0)";
        return pr;
    }
    pr.kondisiProduk = "(";
    for (const auto& p : potongan) {
        pr.potongan.push_back({p.tingkat, p.awal.text(), p.akhir.text()});
        if (pr.kondisiProduk.size() > 1) pr.kondisiProduk += " OR ";
        // A single start date is asked as such: the rows then come in code order, ready to group.
        if (p.awal.text() == p.akhir.text()) {
            pr.satuPotongan = potongan.size() == 1;
            pr.kondisiProduk += "(tingkat = ? AND awal = ?)";
            pr.argsProduk.insert(pr.argsProduk.end(), {std::string(1, p.tingkat), p.awal.text()});
        } else {
            pr.kondisiProduk += "(tingkat = ? AND awal BETWEEN ? AND ?)";
            pr.argsProduk.insert(pr.argsProduk.end(), {std::string(1, p.tingkat), p.awal.text(), p.akhir.text()});
        }
    }
    pr.kondisiProduk += ")";
    return pr;
}

namespace {

// One row of rekap_produk: a product's sums over one piece of the period, with its code's weight
// under the table's collation.
struct BarisProduk : ProdukTeratas {
    std::string bobot, tingkat, awal;
    KEL_FIELDS_AFTER(BarisProduk, ProdukTeratas, F("bobot", &BarisProduk::bobot), F("tingkat", &BarisProduk::tingkat),
                     F("awal", &BarisProduk::awal))
};

// Every product's rows of the period read and summed here, grouped by the code's weight under the
// table's collation (codes the collation holds equal make one product, as GROUP BY kode does). A
// product's name is the greatest under that collation: where a winner's rows carry different
// names, the server compares them, reading one row of each by its key.
Result<std::vector<ProdukTeratas>> produkTeratasSemua(db::Pool& pool, const PeriodeRekap& pr, int limit) {
    struct Kelompok {
        ProdukTeratas p;
        std::vector<std::array<std::string, 3>> nama;  // name, size and start of a row carrying it
    };
    std::unordered_map<std::string, size_t> nomor;
    std::vector<Kelompok> semua;
    KTRY(pool.each<BarisProduk>("SELECT WEIGHT_STRING(kode) AS bobot, kode, nama, qty, omzet, tingkat, "
                                "DATE_FORMAT(awal, '%Y-%m-%d') AS awal FROM rekap_produk WHERE " + pr.kondisiProduk,
                                pr.argsProduk, [&](BarisProduk&& r) -> Result<void> {
                                    auto [it, baru] = nomor.try_emplace(std::move(r.bobot), semua.size());
                                    if (baru) semua.push_back({{r.kode, "", 0, 0}, {}});
                                    auto& k = semua[it->second];
                                    k.p.qty += r.qty;
                                    k.p.omzet += r.omzet;
                                    if (std::none_of(k.nama.begin(), k.nama.end(), [&](const auto& n) { return n[0] == r.nama; }))
                                        k.nama.push_back({std::move(r.nama), std::move(r.tingkat), std::move(r.awal)});
                                    return {};
                                }));
    const size_t n = std::min(semua.size(), static_cast<size_t>(std::max(limit, 0)));
    std::partial_sort(semua.begin(), semua.begin() + static_cast<std::ptrdiff_t>(n), semua.end(),
                      [](const Kelompok& a, const Kelompok& b) { return a.p.omzet > b.p.omzet; });
    std::vector<ProdukTeratas> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        auto& k = semua[i];
        if (k.nama.size() == 1) {
            k.p.nama = std::move(k.nama.front()[0]);
        } else {
            std::string sql = "SELECT MAX(nama) FROM rekap_produk WHERE ";
            db::Args a;
            for (const auto& [nama, tingkat, awal] : k.nama) {
                sql += a.empty() ? "(tingkat = ? AND awal = ? AND kode = ?)" : " OR (tingkat = ? AND awal = ? AND kode = ?)";
                a.insert(a.end(), {tingkat, awal, k.p.kode});
            }
            KTRY_SET(auto nama, pool.queryRow(sql, a));
            if (nama) k.p.nama = nama->str(0);
        }
        out.push_back(std::move(k.p));
    }
    return out;
}

// The start dates of the period that hold rows (size and start), found from the first and last
// start of each piece; none when there are too many to ask one by one.
Result<std::optional<std::vector<std::pair<char, std::string>>>> awalTerisi(db::Pool& pool, const PeriodeRekap& pr,
                                                                           size_t maks) {
    std::string sql;
    db::Args args;
    for (size_t i = 0; i < pr.potongan.size(); ++i) {
        const auto& p = pr.potongan[i];
        sql += fmt::format("{}SELECT {} AS potongan, DATE_FORMAT(MIN(awal), '%Y-%m-%d') AS pertama, "
                           "DATE_FORMAT(MAX(awal), '%Y-%m-%d') AS terakhir "
                           "FROM rekap_produk WHERE tingkat = ? AND awal BETWEEN ? AND ?",
                           i ? " UNION ALL " : "", i);
        args.insert(args.end(), {std::string(1, p.tingkat), p.awal, p.akhir});
    }
    std::vector<std::pair<char, std::string>> out;
    if (sql.empty()) return std::optional{out};
    // The first and last start a piece holds rows on; none when it holds none.
    struct Rentang {
        int64_t potongan = 0;  // the index of the piece
        std::optional<std::string> pertama, terakhir;
        KEL_FIELDS(Rentang, F("potongan", &Rentang::potongan), F("pertama", &Rentang::pertama),
                   F("terakhir", &Rentang::terakhir))
    };
    KTRY_SET(auto rows, pool.query<Rentang>(sql, args));
    for (const auto& r : rows) {
        if (!r.pertama) continue;
        const char t = pr.potongan.at(static_cast<size_t>(r.potongan)).tingkat;
        const Ymd hi = bacaTanggal(*r.terakhir);
        for (Ymd cur = bacaTanggal(*r.pertama); cur <= hi;) {
            if (out.size() >= maks) return std::optional<std::vector<std::pair<char, std::string>>>{};
            out.emplace_back(t, cur.text());
            if (t == 'T')
                cur = {cur.y + 1, 1, 1};
            else if (t == 'B' || cur.d >= hariDalamBulan(cur.y, cur.m))
                cur = cur.m == 12 ? Ymd{cur.y + 1, 1, 1} : Ymd{cur.y, cur.m + 1, 1};
            else
                ++cur.d;
        }
    }
    return std::optional{out};
}

// a < b, leaving room for the rounding of sums taken in another order.
bool pastiKurang(double a, double b) { return a + 1e-9 * std::max(1.0, std::fabs(b)) < b; }

}  // namespace

Result<std::vector<ProdukTeratas>> produkTeratas(db::Pool& pool, const PeriodeRekap& pr, int limit) {
    limit = std::max(limit, 0);
    db::Args args = pr.argsProduk;
    if (pr.satuPotongan) {
        // One row per product: nothing to group, the server keeps only the best rows while reading.
        args.emplace_back(limit);
        return pool.query<ProdukTeratas>("SELECT kode, nama, qty, omzet FROM rekap_produk WHERE " + pr.kondisiProduk +
                                             " ORDER BY omzet DESC LIMIT ?",
                                         args);
    }
    // Several pieces: the server's grouping of tens of thousands of codes goes through a sort on
    // disk, and reading them all here costs as much. So each start date gives only its K best
    // rows; a product missing from a start's best rows sold there at most that start's K-th
    // revenue (nothing where the start gave fewer than K rows), which bounds every product's total
    // from above. The products whose bound can still reach the best `limit` are then summed
    // exactly by the server, reading each one's rows by key. Where the bounds prove nothing (K
    // too small for the spread of the revenues), K grows; past a few rounds every row is read.
    constexpr size_t kMaksAwal = 400;
    constexpr int kMaksK = 5000;
    if (limit == 0) return std::vector<ProdukTeratas>{};
    if (limit > kMaksK / 4) return produkTeratasSemua(pool, pr, limit);
    KTRY_SET(auto awal, awalTerisi(pool, pr, kMaksAwal));
    if (!awal) return produkTeratasSemua(pool, pr, limit);
    if (awal->empty()) return std::vector<ProdukTeratas>{};

    // The condition naming every start date, for reading a product's rows by key.
    std::string kondisiAwal = "(";
    db::Args argsAwal;
    for (const auto& [t, a] : *awal) {
        kondisiAwal += argsAwal.empty() ? "(tingkat = ? AND awal = ?)" : " OR (tingkat = ? AND awal = ?)";
        argsAwal.insert(argsAwal.end(), {std::string(1, t), a});
    }
    kondisiAwal += ")";

    for (int k = std::max(20, 4 * limit); k <= kMaksK; k *= 8) {
        // The best k rows of each start date.
        std::string sql;
        for (size_t i = 0; i < awal->size(); ++i)
            sql += fmt::format("{}(SELECT {} AS awal, WEIGHT_STRING(kode) AS bobot, kode, omzet FROM rekap_produk "
                               "WHERE tingkat = ? AND awal = ? ORDER BY omzet DESC LIMIT {})",
                               i ? " UNION ALL " : "", i, k);
        // A product's revenue on one start date (by its index in `awal`).
        struct Terbaik {
            int64_t awal = 0;
            std::string bobot, kode;
            double omzet = 0;
            KEL_FIELDS(Terbaik, F("awal", &Terbaik::awal), F("bobot", &Terbaik::bobot), F("kode", &Terbaik::kode),
                       F("omzet", &Terbaik::omzet))
        };
        KTRY_SET(auto terbaik, pool.query<Terbaik>(sql, argsAwal));
        struct Batas {
            int64_t baris = 0;
            double terkecil = 0;  // the least revenue among the rows read
        };
        std::vector<Batas> batas(awal->size());
        for (const auto& r : terbaik) {
            auto& b = batas.at(static_cast<size_t>(r.awal));
            b.terkecil = b.baris++ ? std::min(b.terkecil, r.omzet) : r.omzet;
        }
        // What a product sold at most on a start date it is not among the rows read of.
        auto sisa = [&](size_t i) { return batas[i].baris < k ? 0.0 : std::max(batas[i].terkecil, 0.0); };
        double luar = 0;  // the bound of a product read on no start date
        for (size_t i = 0; i < awal->size(); ++i) luar += sisa(i);

        struct Calon {
            std::vector<std::string> kode;  // as written on the start dates it was read on
            double atas = 0;                // its bound
        };
        std::unordered_map<std::string, size_t> nomor;
        std::vector<Calon> calon;
        for (auto& r : terbaik) {
            auto [it, baru] = nomor.try_emplace(r.bobot, calon.size());
            if (baru) calon.push_back({{}, luar});
            auto& c = calon[it->second];
            if (std::find(c.kode.begin(), c.kode.end(), r.kode) == c.kode.end()) c.kode.push_back(std::move(r.kode));
            c.atas += r.omzet - sisa(static_cast<size_t>(r.awal));
        }
        std::sort(calon.begin(), calon.end(), [](const Calon& a, const Calon& b) { return a.atas > b.atas; });

        // Exact sums of the candidates, best bound first, until no bound left can reach the
        // `limit`-th sum.
        std::vector<ProdukTeratas> pasti;
        auto ambang = [&]() -> std::optional<double> {
            if (pasti.size() < static_cast<size_t>(limit)) return std::nullopt;
            std::vector<double> t;
            for (const auto& p : pasti) t.push_back(p.omzet);
            std::nth_element(t.begin(), t.begin() + (limit - 1), t.end(), std::greater<>());
            return t[static_cast<size_t>(limit - 1)];
        };
        const size_t kelompok = static_cast<size_t>(std::max(2 * limit, 16));
        size_t i = 0;
        for (; i < calon.size();) {
            if (auto e = ambang(); e && pastiKurang(calon[i].atas, *e)) break;
            std::string in;
            db::Args a = argsAwal;
            for (size_t j = i; j < calon.size() && j < i + kelompok; ++j)
                for (const auto& kode : calon[j].kode) {
                    in += in.empty() ? "?" : ",?";
                    a.emplace_back(kode);
                }
            i = std::min(calon.size(), i + kelompok);
            KTRY_SET(auto rows, pool.query<ProdukTeratas>("SELECT kode, MAX(nama) AS nama, SUM(qty) AS qty, "
                                                          "SUM(omzet) AS omzet FROM rekap_produk WHERE " +
                                                              kondisiAwal + " AND kode IN (" + in + ") GROUP BY kode",
                                                          a));
            for (auto& p : rows) pasti.push_back(std::move(p));
        }
        const auto e = ambang();
        const bool semuaTerbaca = std::all_of(batas.begin(), batas.end(), [&](const Batas& b) { return b.baris < k; });
        if (semuaTerbaca || (e && pastiKurang(luar, *e))) {
            std::stable_sort(pasti.begin(), pasti.end(), [](const auto& a, const auto& b) { return a.omzet > b.omzet; });
            if (pasti.size() > static_cast<size_t>(limit)) pasti.resize(static_cast<size_t>(limit));
            return pasti;
        }
    }
    return produkTeratasSemua(pool, pr, limit);
}

}  // namespace kel
