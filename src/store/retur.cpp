#include "store/retur.hpp"

#include "common/clock.hpp"
#include "store/document.hpp"
#include "store/periksa.hpp"

namespace kel {

Result<std::vector<ReturRow>> ListRetur(Store& s, const std::string& tipe, const std::string& tanggal) {
    std::string sql =
        "SELECT r.id, r.no, r.waktu, r.tanggal, r.tipe, COALESCE(r.ref_id,'') AS refId, COALESCE(r.kasir,'') AS kasir, "
        "r.total, r.alasan, COUNT(i.id) AS itemCount FROM retur r LEFT JOIN retur_item i ON i.retur_id = r.id "
        "WHERE r.tipe = ?";
    db::Args args{tipe};
    if (!tanggal.empty()) {
        sql += " AND r.tanggal = ?";
        args.emplace_back(tanggal);
    }
    sql += " GROUP BY r.id, r.no, r.waktu, r.tanggal, r.tipe, r.ref_id, r.kasir, r.total, r.alasan "
           "ORDER BY r.waktu DESC, r.id DESC LIMIT 500";
    return s.DB().query<ReturRow>(sql, args);
}

Result<std::optional<ReturDetail>> GetReturDetail(Store& s, const std::string& id) {
    auto& db = s.DB();
    KTRY_SET(auto head, db.queryRow<ReturDetail>("SELECT id, no, waktu, tanggal, tipe, COALESCE(ref_id,'') AS refId, "
                                                 "COALESCE(kasir,'') AS kasir, total, alasan FROM retur WHERE id = ?",
                                                 {id}));
    if (!head) return std::optional<ReturDetail>{};
    KTRY_SET(head->ItemsList, db.query<ReturItem>("SELECT kode, nama, qty, harga, total FROM retur_item "
                                                  "WHERE retur_id = ? ORDER BY nama, id",
                                                  {id}));
    return head;
}

Result<std::string> CreateRetur(Store& s, const std::string& tipe, const std::string& refId, const std::string& kasir,
                                const std::string& alasan, const std::vector<ReturItem>& items) {
    if (items.empty()) return fail("minimal satu item retur");
    KTRY(periksaBarisDokumen(items));
    double total = 0;
    for (const auto& it : items) total += it.Harga * it.Qty;
    // Goods sent back to the supplier leave the shop; goods a customer brings back come in.
    const bool keluar = tipe == "PEMBELIAN";
    const std::string refType = keluar ? "RETUR_PEMBELIAN" : "RETUR_PENJUALAN";

    const TimePoint now = clock::now();
    const std::string waktu = fmtDateTime(now);
    const std::string tanggal = fmtDate(now);
    std::vector<StockChange> changes;
    for (const auto& it : items)
        changes.push_back(StockChange{.kode = it.Kode,
                                      .delta = keluar ? -it.Qty : it.Qty,
                                      .waktu = waktu,
                                      .tanggal = tanggal,
                                      .refType = refType,
                                      .catatan = "Retur " + tipe});
    return documentTransaction<std::string>(
        s.DB(),
        [&](db::Tx& tx) -> Result<std::string> {
            // Products first, in a fixed order, before the return's own rows are written.
            KTRY(lockProductsInOrder(tx, changes));
            const std::string no = documentNumber(tipe, now, nextRunningNumber(tx, "retur", tipe));
            KTRY(tx.exec("INSERT INTO retur (id, no, waktu, tanggal, tipe, ref_id, kasir, total, alasan, created_at) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?)",
                         {no, no, waktu, tanggal, tipe, refId, kasir, total, alasan, waktu}));
            for (const auto& it : items)
                KTRY(tx.exec("INSERT INTO retur_item (retur_id, kode, nama, qty, harga, total) VALUES (?,?,?,?,?,?)",
                             {no, it.Kode, it.Nama, it.Qty, it.Harga, it.Qty * it.Harga}));
            auto numbered = changes;
            for (auto& c : numbered) c.refId = no;
            KTRY(applyStockChanges(tx, numbered));
            return no;
        },
        true);
}

Result<std::string> CreateReturPenjualan(Store& s, const std::string& refId, const std::string& kasir,
                                         const std::string& alasan, const std::vector<ReturItem>& items) {
    return CreateRetur(s, "PENJUALAN", refId, kasir, alasan, items);
}

Result<std::string> CreateReturPembelian(Store& s, const std::string& refId, const std::string& kasir,
                                         const std::string& alasan, const std::vector<ReturItem>& items) {
    return CreateRetur(s, "PEMBELIAN", refId, kasir, alasan, items);
}

}  // namespace kel
