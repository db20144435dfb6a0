#include "store/stok.hpp"

#include <algorithm>

#include "store/rekap.hpp"

namespace kel {

Result<void> lockProductsInOrder(db::Tx& tx, const std::vector<StockChange>& changes) {
    std::vector<std::string> kodes;
    kodes.reserve(changes.size());
    for (const auto& c : changes) kodes.push_back(c.kode);
    std::sort(kodes.begin(), kodes.end());
    kodes.erase(std::unique(kodes.begin(), kodes.end()), kodes.end());
    for (const auto& k : kodes) KTRY(tx.queryRow("SELECT stok FROM produk WHERE kode = ? FOR UPDATE", {k}));
    return {};
}

Result<void> applyStockChanges(db::Tx& tx, const std::vector<StockChange>& changes) {
    for (const auto& c : changes) KTRY(applyStockChange(tx, c));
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

}  // namespace kel
