#pragma once
// Reading the sales summaries (schema/rekap.hpp) for a period of the reports: which pieces of
// days, months and years make the period up, and the best sellers over them.
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "db/db.hpp"

namespace kel {

// A period of the reports (YYYY-MM-DD texts, empty for no bound) as the summaries answer it: the
// inclusive bounds, and for rekap_produk and rekap_mutasi the condition choosing its whole years, whole months and
// the days left over. None when a bound is not a calendar date: such a period is left to the
// statements on the sales themselves.
struct PotonganRekap {
    char tingkat = 'H';
    std::string awal, akhir;  // first and last start date, YYYY-MM-DD
};
struct PeriodeRekap {
    std::string dari, sampai;
    std::vector<PotonganRekap> potongan;  // the pieces, each a range of start dates of one size
    std::string kondisiProduk;  // "(...)" over the columns tingkat and awal of rekap_produk
    db::Args argsProduk;
    bool satuPotongan = false;  // the condition asks one start date of one size: one row per product
};
std::optional<PeriodeRekap> periodeRekap(const std::string& dari, const std::string& sampai);

// The `limit` products that sold for the most in the period, as
//   SELECT kode, MAX(nama), SUM(qty), SUM(omzet) AS t FROM rekap_produk WHERE <period>
//   GROUP BY kode ORDER BY t DESC LIMIT <limit>
// answers it (products of equal revenue in no defined order).
struct ProdukTeratas {
    std::string kode, nama;
    double qty = 0, omzet = 0;
    KEL_FIELDS(ProdukTeratas, F("kode", &ProdukTeratas::kode), F("nama", &ProdukTeratas::nama),
               F("qty", &ProdukTeratas::qty), F("omzet", &ProdukTeratas::omzet))
};
Result<std::vector<ProdukTeratas>> produkTeratas(db::Pool& pool, const PeriodeRekap& pr, int limit);

}  // namespace kel
