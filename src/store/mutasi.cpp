/*
 * Reads stock ledger rows, building the WHERE clause from whichever filters are non-empty. Each
 * argument is pushed in the same order as its placeholder.
 */
#include "store/mutasi.hpp"

namespace kel {

Result<std::vector<MutasiRow>> ListMutasi(Store& s, const std::string& kode, const std::string& dari,
                                          const std::string& sampai, int limit) {
    std::string sql =
        "SELECT m.id, m.waktu, m.tanggal, m.kode, m.delta, m.saldo, m.ref_type AS refType, m.ref_id AS refId, m.catatan "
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
    // The limit fills the last placeholder, so it is pushed last. A limit of 0 or -5 both become
    // 200.
    args.emplace_back(limit < 1 ? 200 : limit);

    return s.DB().query<MutasiRow>(sql, args);
}

Result<std::vector<MutasiRow>> ListMutasiByKode(Store& s, const std::string& kode, int limit) {
    return ListMutasi(s, kode, "", "", limit);
}

}  // namespace kel
