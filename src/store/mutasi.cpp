#include "store/mutasi.hpp"

namespace kel {

Result<std::vector<MutasiRow>> ListMutasi(Store& s, const std::string& kode, const std::string& dari,
                                          const std::string& sampai, int limit) {
    std::string sql =
        "SELECT m.id, m.waktu, m.tanggal, m.kode, m.delta, m.saldo, m.ref_type, m.ref_id, m.catatan "
        "FROM mutasi_stok m WHERE 1=1";
    db::Args args;
    if (!kode.empty()) {
        sql += " AND m.kode = ?";
        args.emplace_back(kode);
    }
    if (!dari.empty()) {
        sql += " AND m.tanggal >= ?";
        args.emplace_back(dari);
    }
    if (!sampai.empty()) {
        sql += " AND m.tanggal <= ?";
        args.emplace_back(sampai);
    }
    // The lines of one document share their time; the id keeps them in a stable order.
    sql += " ORDER BY m.waktu DESC, m.id DESC LIMIT ?";
    args.emplace_back(limit < 1 ? 200 : limit);

    KTRY_SET(auto rows, s.DB().query(sql, args));
    std::vector<MutasiRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        out.push_back(MutasiRow{r.i64(0), r.str(1), r.str(2), r.str(3), r.f64(4), r.f64(5), r.str(6), r.str(7),
                                r.str(8)});
    }
    return out;
}

Result<std::vector<MutasiRow>> ListMutasiByKode(Store& s, const std::string& kode, int limit) {
    return ListMutasi(s, kode, "", "", limit);
}

}  // namespace kel
