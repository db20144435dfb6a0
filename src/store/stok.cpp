#include "store/stok.hpp"

#include <map>

#include "common/clock.hpp"
#include "schema/rekap.hpp"

namespace kel {

namespace {

// The ledger's time for a document's changes, taken with their products locked (every caller
// locks them first): a product's rows then follow each other in time as they follow each other in
// the ledger (by id), which its running balance follows. A document's own time is taken before it
// may wait for another till's lock, so a later document could hold an earlier time than a row it
// waited for. Never before the document's own time (a clock set back).
std::vector<StockChange> diCapWaktu(std::vector<StockChange> changes) {
    if (changes.empty()) return changes;
    const TimePoint now = clock::now();
    std::string waktu = fmtDateTime(now), tanggal = fmtDate(now);
    if (waktu < changes.front().waktu) {
        waktu = changes.front().waktu;
        tanggal = changes.front().tanggal;
    }
    for (auto& c : changes) {
        c.waktu = waktu;
        c.tanggal = tanggal;
    }
    return changes;
}

}  // namespace

Result<std::vector<LockedProduct>> lockProducts(db::Tx& tx, const std::vector<std::string>& kodes) {
    std::vector<LockedProduct> out;
    if (kodes.empty()) return out;
    // The primary key is named so that a small table is never scanned whole (which would lock
    // every product); its range scan visits the codes in key order.
    std::string sql =
        "SELECT kode, stok, COALESCE(harga_beli, 0) AS hargaBeli, harga_jual AS hargaJual, nama FROM produk FORCE INDEX "
        "(PRIMARY) WHERE kode IN (";
    db::Args args;
    for (const auto& k : kodes) {
        sql += args.empty() ? "?" : ",?";
        args.emplace_back(k);
    }
    sql += ") ORDER BY kode FOR UPDATE";
    return tx.query<LockedProduct>(sql, args);
}

Result<void> lockProductsInOrder(db::Tx& tx, const std::vector<StockChange>& changes) {
    std::vector<std::string> kodes;
    kodes.reserve(changes.size());
    for (const auto& c : changes) kodes.push_back(c.kode);
    KTRY(lockProducts(tx, kodes));
    return {};
}

Result<void> applyStockChanges(db::Tx& tx, const std::vector<StockChange>& changes) {
    for (const auto& c : diCapWaktu(changes)) KTRY(applyStockChange(tx, c));
    return {};
}

Result<bool> applyStockChange(db::Tx& tx, const StockChange& c) {
    KTRY_SET(auto row, tx.queryRow("SELECT stok FROM produk WHERE kode = ? FOR UPDATE", {c.kode}));
    if (!row) return false;  // unknown product: the document line stays, stock is untouched
    const double saldo = row->f64(0) + c.delta;
    if (c.hargaBeli || c.satuan) {
        // A value not given keeps the product's own.
        KTRY(tx.exec("UPDATE produk SET stok = ?, harga_beli = COALESCE(?, harga_beli), satuan = COALESCE(?, satuan), "
                     "updated_at = ? WHERE kode = ?",
                     {saldo, c.hargaBeli, c.satuan, c.waktu, c.kode}));
    } else {
        KTRY(tx.exec("UPDATE produk SET stok = ?, updated_at = ? WHERE kode = ?", {saldo, c.waktu, c.kode}));
    }
    KTRY_SET(auto baris, tx.exec("INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type, ref_id, "
                                 "catatan) VALUES (?,?,?,?,?,?,?,?)",
                                 {c.waktu, c.tanggal, c.kode, c.delta, saldo, c.refType, c.refId, c.catatan}));
    KTRY(catatMutasi(tx, {static_cast<int64_t>(baris.lastInsertId), c.waktu, c.tanggal, c.kode, c.delta, saldo}));
    return true;
}

Result<void> applyLockedStockChanges(db::Tx& tx, const std::vector<StockChange>& asked,
                                     const std::vector<LockedProduct>& locked, const PembukaMutasi* pembuka) {
    if (asked.empty()) return {};
    const std::vector<StockChange> changes = diCapWaktu(asked);
    std::map<std::string, double> saldo;  // by code as stored: the balance after the changes so far
    for (const auto& p : locked) saldo.emplace(p.kode, p.stok);
    for (const auto& c : changes)
        if (!saldo.count(c.kode) || c.hargaBeli || c.satuan) return applyStockChanges(tx, asked);

    std::string ledger = "INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type, ref_id, catatan) VALUES ";
    db::Args ledgerArgs;
    std::vector<double> rowSaldo;  // each ledger row's balance
    for (const auto& c : changes) {
        const double s = saldo[c.kode] += c.delta;
        rowSaldo.push_back(s);
        ledger += ledgerArgs.empty() ? "(?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?)";
        ledgerArgs.insert(ledgerArgs.end(), {c.waktu, c.tanggal, c.kode, c.delta, s, c.refType, c.refId, c.catatan});
    }
    // Each product touched once, to its balance after its last change.
    std::string update = "UPDATE produk SET stok = CASE kode";
    std::string in;
    db::Args whenArgs, inArgs;
    for (const auto& c : changes) {
        auto it = saldo.find(c.kode);
        if (it == saldo.end()) continue;  // already written
        update += " WHEN ? THEN ?";
        whenArgs.insert(whenArgs.end(), {it->first, it->second});
        in += inArgs.empty() ? "?" : ",?";
        inArgs.emplace_back(it->first);
        saldo.erase(it);
    }
    update += " END, updated_at = ? WHERE kode IN (" + in + ")";
    whenArgs.emplace_back(changes.front().waktu);
    whenArgs.insert(whenArgs.end(), inArgs.begin(), inArgs.end());
    KTRY(tx.exec(update, whenArgs));
    // The rows' ids in the order written, for the ledger's summary: MariaDB returns them from the
    // insert itself; otherwise they are read from the first one the insert reports (the document's
    // reference leaves out rows other transactions wrote in between).
    db::Rows ids;
    if (tx.mariadb()) {
        KTRY_SET(ids, tx.query(ledger + " RETURNING id", ledgerArgs));
    } else {
        KTRY_SET(auto ins, tx.exec(ledger, ledgerArgs));
        KTRY_SET(ids, tx.query("SELECT id FROM mutasi_stok WHERE id >= ? AND ref_type = ? AND ref_id = ? ORDER BY id LIMIT ?",
                               {ins.lastInsertId, changes.front().refType, changes.front().refId, changes.size()}));
    }
    if (ids.size() != changes.size()) return fail("baris mutasi stok yang baru ditulis tidak terbaca kembali");
    std::vector<BarisMutasi> rows;
    for (size_t i = 0; i < changes.size(); ++i) {
        const auto& c = changes[i];
        rows.push_back({ids[i].i64(0), c.waktu, c.tanggal, c.kode, c.delta, rowSaldo[i]});
    }
    return catatMutasiDokumen(tx, rows, pembuka);
}

}  // namespace kel
