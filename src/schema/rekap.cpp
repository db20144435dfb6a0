#include "schema/rekap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "common/clock.hpp"

namespace kel {

const std::vector<std::string>& rekapSchema() {
    static const std::string tail = ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE={coll}";
    static const std::vector<std::string> stmts = {
        "CREATE TABLE IF NOT EXISTS rekap_jual (\n"
        "  tanggal DATE NOT NULL,\n"
        "  kasir VARCHAR(50) NOT NULL,\n"
        "  metode VARCHAR(20) NOT NULL,\n"
        "  trx BIGINT NOT NULL,\n"
        "  total DOUBLE NOT NULL,\n"
        "  bayar DOUBLE NOT NULL,\n"
        "  kembali DOUBLE NOT NULL,\n"
        "  hpp DOUBLE NOT NULL,\n"
        "  ppn DOUBLE NOT NULL DEFAULT 0,\n"
        "  PRIMARY KEY (tanggal, kasir, metode)\n" + tail,

        "CREATE TABLE IF NOT EXISTS rekap_pelanggan (\n"
        "  tanggal DATE NOT NULL,\n"
        "  pelanggan_id BIGINT NOT NULL,\n"
        "  trx BIGINT NOT NULL,\n"
        "  total DOUBLE NOT NULL,\n"
        "  hpp DOUBLE NOT NULL,\n"
        "  PRIMARY KEY (tanggal, pelanggan_id)\n" + tail,

        // tingkat: 'H' a day, 'B' a month, 'T' a year, each starting on awal; nama is the greatest
        // name the product was sold under in that period.
        "CREATE TABLE IF NOT EXISTS rekap_produk (\n"
        "  tingkat CHAR(1) NOT NULL,\n"
        "  awal DATE NOT NULL,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  nama VARCHAR(200) NOT NULL,\n"
        "  qty DOUBLE NOT NULL,\n"
        "  omzet DOUBLE NOT NULL,\n"
        "  PRIMARY KEY (tingkat, awal, kode)\n" + tail,

        // Per product and piece (tingkat and awal as in rekap_produk) of the ledger rows dated in it:
        // the sums of the increases and of the decreases; the latest row (by waktu, then id) and the
        // balance after it; and the latest row dated before the piece and its balance (NULL when
        // there is none), the opening balance of a period that starts with this piece.
        "CREATE TABLE IF NOT EXISTS rekap_mutasi (\n"
        "  tingkat CHAR(1) NOT NULL,\n"
        "  awal DATE NOT NULL,\n"
        "  kode VARCHAR(50) NOT NULL,\n"
        "  masuk DOUBLE NOT NULL,\n"
        "  keluar DOUBLE NOT NULL,\n"
        "  akhir_waktu DATETIME NOT NULL,\n"
        "  akhir_id BIGINT NOT NULL,\n"
        "  saldo_akhir DOUBLE NOT NULL,\n"
        "  awal_waktu DATETIME NULL,\n"
        "  awal_id BIGINT NULL,\n"
        "  saldo_awal DOUBLE NULL,\n"
        "  PRIMARY KEY (tingkat, awal, kode),\n"
        "  KEY idx_rekap_mutasi_kode (kode, awal)\n" + tail,
    };
    return stmts;
}

Result<void> bangunRekap(db::Tx& tx) {
    static const char* const stmts[] = {
        "DELETE FROM rekap_jual",
        "DELETE FROM rekap_pelanggan",
        "DELETE FROM rekap_produk",
        "INSERT INTO rekap_jual (tanggal, kasir, metode, trx, total, bayar, kembali, hpp, ppn) "
        "SELECT tanggal, kasir, metode, COUNT(*), SUM(total), SUM(bayar), SUM(kembali), 0, SUM(ppn) FROM penjualan "
        "WHERE status = 'SELESAI' GROUP BY tanggal, kasir, metode",
        "INSERT INTO rekap_jual (tanggal, kasir, metode, trx, total, bayar, kembali, hpp) "
        "SELECT p.tanggal, p.kasir, p.metode, 0, 0, 0, 0, SUM(pi.harga_beli * pi.qty) FROM penjualan_item pi "
        "JOIN penjualan p ON p.id = pi.penjualan_id WHERE p.status = 'SELESAI' GROUP BY p.tanggal, p.kasir, p.metode "
        "ON DUPLICATE KEY UPDATE hpp = VALUES(hpp)",
        "INSERT INTO rekap_pelanggan (tanggal, pelanggan_id, trx, total, hpp) "
        "SELECT tanggal, pelanggan_id, COUNT(*), SUM(total), 0 FROM penjualan "
        "WHERE status = 'SELESAI' AND pelanggan_id IS NOT NULL GROUP BY tanggal, pelanggan_id",
        "INSERT INTO rekap_pelanggan (tanggal, pelanggan_id, trx, total, hpp) "
        "SELECT p.tanggal, p.pelanggan_id, 0, 0, SUM(pi.harga_beli * pi.qty) FROM penjualan_item pi "
        "JOIN penjualan p ON p.id = pi.penjualan_id WHERE p.status = 'SELESAI' AND p.pelanggan_id IS NOT NULL "
        "GROUP BY p.tanggal, p.pelanggan_id ON DUPLICATE KEY UPDATE hpp = VALUES(hpp)",
        "INSERT INTO rekap_produk (tingkat, awal, kode, nama, qty, omzet) "
        "SELECT 'H', p.tanggal, pi.kode, MAX(pi.nama), SUM(pi.qty), SUM(pi.total) FROM penjualan_item pi "
        "JOIN penjualan p ON p.id = pi.penjualan_id WHERE p.status = 'SELESAI' GROUP BY p.tanggal, pi.kode",
        "INSERT INTO rekap_produk (tingkat, awal, kode, nama, qty, omzet) "
        "SELECT 'B', DATE_FORMAT(awal, '%Y-%m-01'), kode, MAX(nama), SUM(qty), SUM(omzet) FROM rekap_produk "
        "WHERE tingkat = 'H' GROUP BY DATE_FORMAT(awal, '%Y-%m-01'), kode",
        "INSERT INTO rekap_produk (tingkat, awal, kode, nama, qty, omzet) "
        "SELECT 'T', DATE_FORMAT(awal, '%Y-01-01'), kode, MAX(nama), SUM(qty), SUM(omzet) FROM rekap_produk "
        "WHERE tingkat = 'B' GROUP BY DATE_FORMAT(awal, '%Y-01-01'), kode",
    };
    for (const char* sql : stmts) KTRY(tx.exec(sql));
    return {};
}

namespace {

// A ledger row's place in time as text that sorts like (waktu, id); the id is read back from
// character 15 on.
std::string kunciMutasi(const std::string& waktu, const std::string& id) {
    return fmt::format("CONCAT(DATE_FORMAT({}, '%Y%m%d%H%i%s'), LPAD({}, 20, '0'))", waktu, id);
}

// One level of rekap_mutasi from `sumber`, which gives per piece its start (awal), code, sums and
// latest row (akhir, as kunciMutasi). The opening of a piece is `sebelum`, the latest of the
// product's earlier pieces' latest rows; the balances are read from the ledger rows by id.
std::string isiTingkat(char tingkat, const std::string& sumber, const char* sebelum) {
    return fmt::format(
        "INSERT INTO rekap_mutasi (tingkat, awal, kode, masuk, keluar, akhir_waktu, akhir_id, saldo_akhir, awal_waktu, "
        "awal_id, saldo_awal) "
        "SELECT '{}', g.awal, g.kode, g.masuk, g.keluar, a.waktu, a.id, a.saldo, o.waktu, o.id, o.saldo "
        "FROM (SELECT awal, kode, masuk, keluar, akhir, {} AS sebelum FROM ({}) h) g "
        "JOIN mutasi_stok a ON a.id = CAST(SUBSTRING(g.akhir, 15) AS UNSIGNED) "
        "LEFT JOIN mutasi_stok o ON o.id = CAST(SUBSTRING(g.sebelum, 15) AS UNSIGNED)",
        tingkat, sebelum, sumber);
}

// The pieces of one level grouped into the pieces of the next (`awal` a format of DATE_FORMAT).
std::string dariTingkat(char bawah, const char* awal) {
    return fmt::format("SELECT DATE_FORMAT(awal, '{0}') AS awal, kode, SUM(masuk) AS masuk, SUM(keluar) AS keluar, "
                       "MAX({1}) AS akhir FROM rekap_mutasi WHERE tingkat = '{2}' GROUP BY DATE_FORMAT(awal, '{0}'), kode",
                       awal, kunciMutasi("akhir_waktu", "akhir_id"), bawah);
}

}  // namespace

Result<void> bangunRekapMutasi(db::Tx& tx) {
    KTRY(tx.exec("DELETE FROM rekap_mutasi"));
    // When every row is dated on the day of its time, all rows of a piece are later than those of
    // the product's earlier pieces, and the latest of these is the previous piece's latest. Only a
    // ledger with a row dated otherwise (loaded around the program) needs the latest over all
    // earlier pieces, which the server works out row by row, slowly for a product of many pieces.
    KTRY_SET(auto lain, tx.queryRow("SELECT 1 FROM mutasi_stok WHERE tanggal <> DATE(waktu) LIMIT 1"));
    const char* sebelum = lain ? "MAX(akhir) OVER (PARTITION BY kode ORDER BY awal ROWS BETWEEN UNBOUNDED PRECEDING "
                                 "AND 1 PRECEDING)"
                               : "LAG(akhir) OVER (PARTITION BY kode ORDER BY awal)";
    KTRY(tx.exec(isiTingkat('H',
                            "SELECT tanggal AS awal, kode, SUM(IF(delta > 0, delta, 0)) AS masuk, "
                            "SUM(IF(delta < 0, -delta, 0)) AS keluar, MAX(" +
                                kunciMutasi("waktu", "id") + ") AS akhir FROM mutasi_stok GROUP BY tanggal, kode",
                            sebelum)));
    KTRY(tx.exec(isiTingkat('B', dariTingkat('H', "%Y-%m-01"), sebelum)));
    KTRY(tx.exec(isiTingkat('T', dariTingkat('B', "%Y-01-01"), sebelum)));
    return {};
}

Result<void> catatMutasi(db::Tx& tx, const BarisMutasi& m) { return catatMutasiDokumen(tx, {m}); }

Result<PembukaMutasi> bacaPembukaMutasi(db::Tx& tx, const std::vector<std::string>& kodes, const std::string& tanggal) {
    PembukaMutasi p{tanggal, kodes, {}};
    if (kodes.empty()) return p;
    // The code is answered as asked, so that a code written in other letters than the ledger's
    // rows still finds its opening.
    std::string sql;
    db::Args args;
    for (const auto& kode : kodes) {
        sql += sql.empty() ? "" : " UNION ALL ";
        sql += "(SELECT ? AS kode, CAST(waktu AS CHAR) AS waktu, id, saldo FROM mutasi_stok WHERE kode = ? AND tanggal < ? "
               "ORDER BY waktu DESC, id DESC LIMIT 1 LOCK IN SHARE MODE)";
        args.insert(args.end(), {kode, kode, tanggal});
    }
    KTRY_SET(p.rows, tx.query<Pembuka>(sql, args));
    return p;
}

Result<void> catatMutasiDokumen(db::Tx& tx, const std::vector<BarisMutasi>& rows, const PembukaMutasi* dibaca) {
    if (rows.empty()) return {};
    for (const auto& m : rows)
        if (m.waktu != rows.front().waktu || m.tanggal != rows.front().tanggal) {
            for (const auto& r : rows) KTRY(catatMutasi(tx, r));
            return {};
        }
    const std::string& waktu = rows.front().waktu;
    const std::string& tanggal = rows.front().tanggal;
    // Each product once, with its last row: the rows of one product follow each other in id.
    std::vector<const BarisMutasi*> terakhir;
    for (const auto& m : rows) {
        auto it = std::find_if(terakhir.begin(), terakhir.end(), [&](const BarisMutasi* x) { return x->kode == m.kode; });
        if (it == terakhir.end()) terakhir.push_back(&m);
        else *it = &m;
    }
    // The latest earlier-dated row of a product is the opening of each of its rows' pieces that is
    // new: a new piece holds no other row, so nothing is dated between its start and the row (and
    // the document's own rows are dated on its day, so they are not among them).
    const bool sudahDibaca = dibaca && dibaca->tanggal == tanggal &&
                             std::all_of(terakhir.begin(), terakhir.end(), [&](const BarisMutasi* m) {
                                 return std::find(dibaca->kodes.begin(), dibaca->kodes.end(), m->kode) != dibaca->kodes.end();
                             });
    PembukaMutasi baru;
    if (!sudahDibaca) {
        std::vector<std::string> kodes;
        for (const auto* m : terakhir) kodes.push_back(m->kode);
        KTRY_SET(baru, bacaPembukaMutasi(tx, kodes, tanggal));
    }
    const std::vector<Pembuka>& sebelum = sudahDibaca ? dibaca->rows : baru.rows;
    auto pembuka = [&](const std::string& kode) {
        for (const auto& r : sebelum)
            if (r.kode == kode) return db::Args{r.waktu, r.id, r.saldo};
        return db::Args{nullptr, nullptr, nullptr};
    };
    // Every row in its three pieces, in the rows' order. An existing piece keeps its opening; its
    // latest row is this one unless a row of it is later. (The balance and the id are set while
    // akhir_waktu still holds the piece's old latest time.)
    const std::string awal[] = {tanggal, tanggal.substr(0, 8) + "01", tanggal.substr(0, 5) + "01-01"};
    const char* const tingkat[] = {"H", "B", "T"};
    std::string sql = "INSERT INTO rekap_mutasi (tingkat, awal, kode, masuk, keluar, akhir_waktu, akhir_id, saldo_akhir, "
                      "awal_waktu, awal_id, saldo_awal) VALUES ";
    db::Args args;
    for (const auto& m : rows) {
        const db::Args buka = pembuka(m.kode);
        const double masuk = m.delta > 0 ? m.delta : 0, keluar = m.delta < 0 ? -m.delta : 0;
        for (int i = 0; i < 3; ++i) {
            sql += args.empty() ? "(?,?,?,?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?,?,?,?)";
            args.insert(args.end(), {tingkat[i], awal[i], m.kode, masuk, keluar, waktu, m.id, m.saldo});
            args.insert(args.end(), buka.begin(), buka.end());
        }
    }
    const std::string lebihAkhir = "(VALUES(akhir_waktu), VALUES(akhir_id)) > (akhir_waktu, akhir_id)";
    sql += " ON DUPLICATE KEY UPDATE masuk = masuk + VALUES(masuk), keluar = keluar + VALUES(keluar), "
           "saldo_akhir = IF(" + lebihAkhir + ", VALUES(saldo_akhir), saldo_akhir), "
           "akhir_id = IF(" + lebihAkhir + ", VALUES(akhir_id), akhir_id), "
           "akhir_waktu = GREATEST(akhir_waktu, VALUES(akhir_waktu))";
    KTRY(tx.exec(sql, args));
    // A row dated before some of the product's pieces (a document finished after one of a later
    // date) is their opening when it is later than the one they hold; of one product's rows the
    // last one is enough, as it would replace the earlier ones.
    std::string ids = "CASE kode", saldo = "CASE kode", in;
    db::Args idArgs, saldoArgs, inArgs;
    for (const auto* m : terakhir) {
        ids += " WHEN ? THEN ?";
        idArgs.insert(idArgs.end(), {m->kode, m->id});
        saldo += " WHEN ? THEN ?";
        saldoArgs.insert(saldoArgs.end(), {m->kode, m->saldo});
        in += in.empty() ? "?" : ",?";
        inArgs.emplace_back(m->kode);
    }
    ids += " END";
    saldo += " END";
    args = idArgs;
    args.insert(args.end(), saldoArgs.begin(), saldoArgs.end());
    args.emplace_back(waktu);
    args.insert(args.end(), inArgs.begin(), inArgs.end());
    args.insert(args.end(), {tanggal, waktu});
    args.insert(args.end(), idArgs.begin(), idArgs.end());
    KTRY(tx.exec("UPDATE rekap_mutasi SET awal_id = " + ids + ", saldo_awal = " + saldo + ", awal_waktu = ? WHERE kode IN (" +
                     in + ") AND awal > ? AND (awal_id IS NULL OR (awal_waktu, awal_id) < (?, " + ids + "))",
                 args));
    return {};
}

Result<void> catatPenjualan(db::Tx& tx, const PenjualanRekap& p) {
    double hpp = 0;
    for (const auto& b : p.baris) hpp += b.hargaBeli * b.qty;
    KTRY(tx.exec("INSERT INTO rekap_jual (tanggal, kasir, metode, trx, total, bayar, kembali, hpp, ppn) "
                 "VALUES (?,?,?,1,?,?,?,?,?) ON DUPLICATE KEY UPDATE trx = trx + 1, total = total + VALUES(total), "
                 "bayar = bayar + VALUES(bayar), kembali = kembali + VALUES(kembali), hpp = hpp + VALUES(hpp), "
                 "ppn = ppn + VALUES(ppn)",
                 {p.tanggal, p.kasir, p.metode, p.total, p.bayar, p.kembali, hpp, p.ppn}));
    if (p.pelangganID)
        KTRY(tx.exec("INSERT INTO rekap_pelanggan (tanggal, pelanggan_id, trx, total, hpp) VALUES (?,?,1,?,?) "
                     "ON DUPLICATE KEY UPDATE trx = trx + 1, total = total + VALUES(total), hpp = hpp + VALUES(hpp)",
                     {p.tanggal, *p.pelangganID, p.total, hpp}));
    if (p.baris.empty()) return {};
    // Each line counts in its day, its month and its year.
    const std::string awal[] = {p.tanggal, p.tanggal.substr(0, 8) + "01", p.tanggal.substr(0, 5) + "01-01"};
    const char* const tingkat[] = {"H", "B", "T"};
    std::string sql = "INSERT INTO rekap_produk (tingkat, awal, kode, nama, qty, omzet) VALUES ";
    db::Args args;
    for (const auto& b : p.baris)
        for (int i = 0; i < 3; ++i) {
            sql += args.empty() ? "(?,?,?,?,?,?)" : ",(?,?,?,?,?,?)";
            args.insert(args.end(), {tingkat[i], awal[i], b.kode, b.nama, b.qty, b.total});
        }
    sql += " ON DUPLICATE KEY UPDATE nama = IF(VALUES(nama) > nama, VALUES(nama), nama), qty = qty + VALUES(qty), "
           "omzet = omzet + VALUES(omzet)";
    KTRY(tx.exec(sql, args));
    return {};
}

}  // namespace kel
