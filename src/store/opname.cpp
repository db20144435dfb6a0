#include "store/opname.hpp"

#include "common/clock.hpp"
#include "store/document.hpp"
#include "store/periksa.hpp"

namespace kel {

Result<std::vector<OpnameRow>> ListOpname(Store& s) {
    return s.DB().query<OpnameRow>(
        "SELECT o.id, o.no, o.waktu, o.tanggal, o.status, o.lokasi, o.catatan, COUNT(i.id) AS itemCount, "
        "COALESCE(SUM(i.selisih),0) AS totalSelisih FROM opname o LEFT JOIN opname_item i ON i.opname_id = o.id "
        "GROUP BY o.id, o.no, o.waktu, o.tanggal, o.status, o.lokasi, o.catatan "
        "ORDER BY o.waktu DESC, o.id DESC LIMIT 200");
}

Result<std::optional<OpnameDetail>> GetOpnameDetail(Store& s, const std::string& id) {
    auto& db = s.DB();
    KTRY_SET(auto head, db.queryRow<OpnameDetail>(
                            "SELECT id, no, waktu, tanggal, status, lokasi, catatan FROM opname WHERE id = ?", {id}));
    if (!head) return std::optional<OpnameDetail>{};
    KTRY_SET(head->Items, db.query<OpnameItem>("SELECT id, kode, nama, satuan, stok_sistem AS stokSistem, "
                                               "stok_fisik AS stokFisik, selisih, selisih_nilai AS selisihNilai "
                                               "FROM opname_item WHERE opname_id = ? ORDER BY nama, id",
                                               {id}));
    return head;
}

Result<std::string> CreateOpname(Store& s, const std::string& lokasi, const std::string& catatan) {
    const TimePoint now = clock::now();
    const std::string waktu = fmtDateTime(now);
    const std::string tanggal = fmtDate(now);
    return documentTransaction<std::string>(
        s.DB(),
        [&](db::Tx& tx) -> Result<std::string> {
            const std::string no = documentNumber("OP", now, nextRunningNumber(tx, "opname"));
            KTRY(tx.exec("INSERT INTO opname (id, no, waktu, tanggal, status, lokasi, catatan, created_at) "
                         "VALUES (?,?,?,?,?,?,?,?)",
                         {no, no, waktu, tanggal, "BERJALAN", lokasi, catatan, waktu}));
            // The whole snapshot is read in this transaction, before any line is written, so every
            // line shows the stock of one moment.
            struct StokProduk {
                std::string kode, nama, satuan;
                double stok = 0;
                KEL_FIELDS(StokProduk, F("kode", &StokProduk::kode), F("nama", &StokProduk::nama),
                           F("satuan", &StokProduk::satuan), F("stok", &StokProduk::stok))
            };
            KTRY_SET(auto produk, tx.query<StokProduk>("SELECT kode, nama, satuan, stok FROM produk WHERE aktif = 1 "
                                                       "ORDER BY nama"));
            for (const auto& p : produk) {
                KTRY(tx.exec("INSERT INTO opname_item (opname_id, kode, nama, satuan, stok_sistem, stok_fisik, selisih, "
                             "selisih_nilai, updated_at) VALUES (?,?,?,?,?,?,0,0,?)",
                             {no, p.kode, p.nama, p.satuan, p.stok, p.stok, waktu}));
            }
            return no;
        },
        true);
}

Result<void> UpdateOpnameItem(Store& s, int64_t itemId, std::optional<double> stokFisik) {
    if (stokFisik) KTRY(periksaJumlah(*stokFisik, "stok fisik"));
    const std::string waktu = fmtDateTime(clock::now());
    auto r = documentTransaction<bool>(
        s.DB(),
        [&](db::Tx& tx) -> Result<bool> {
            // The count row is read in share mode: an approval running at this moment finishes first,
            // and a line of an approved count keeps the difference that was applied to stock.
            KTRY_SET(auto st, tx.queryRow("SELECT o.status FROM opname_item i JOIN opname o ON o.id = i.opname_id "
                                          "WHERE i.id = ? LOCK IN SHARE MODE",
                                          {itemId}));
            if (!st || st->str(0) != "BERJALAN") return false;
            if (!stokFisik) {
                // Not counted (any more): the line keeps the stock of the snapshot.
                KTRY(tx.exec("UPDATE opname_item SET stok_fisik = stok_sistem, selisih = 0, selisih_nilai = 0, "
                             "updated_at = ? WHERE id = ?",
                             {waktu, itemId}));
                return true;
            }
            // The value uses the product's purchase price now; a product that has gone away values
            // the difference at 0 rather than failing the entry.
            KTRY(tx.exec("UPDATE opname_item SET stok_fisik = ?, selisih = ? - stok_sistem, "
                         "selisih_nilai = (? - stok_sistem) * "
                         "COALESCE((SELECT harga_beli FROM produk WHERE kode = opname_item.kode), 0), "
                         "updated_at = ? WHERE id = ?",
                         {*stokFisik, *stokFisik, *stokFisik, waktu, itemId}));
            return true;
        },
        false);
    if (!r) return fail(r.error());
    return {};
}

Result<void> FinalizeOpname(Store& s, const std::string& id) {
    auto approve = [&](db::Tx& tx) -> Result<std::vector<StockChange>> {
        KTRY(tx.exec("UPDATE opname SET status = 'SELESAI' WHERE id = ?", {id}));
        // Locking read: the latest committed entries, not an older snapshot.
        return tx.query<StockChange>("SELECT kode, selisih AS delta FROM opname_item WHERE opname_id = ? AND selisih != 0 "
                                     "ORDER BY id FOR UPDATE",
                                     {id});
    };
    return finalizeDocument(s, {"opname", "SELESAI", "stok opname tidak ditemukan", "OPNAME", "Stok opname "}, id,
                            approve);
}

}  // namespace kel
