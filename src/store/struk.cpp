/*
 * Builds a printed receipt from a stored sale: one query reads the head (the credit balance worked
 * out in SQL), then its lines in the order stored, the points redeemed under the sale, and the
 * shop's settings. A missing sale stops before any later read.
 */
#include "store/struk.hpp"

#include "common/text.hpp"

namespace kel {

Result<std::optional<StrukPenjualan>> BacaStruk(Store& s, const std::string& id) {
    auto& pool = s.DB();
    // What a credit sale still owes, never below 0; nothing for a cash sale.
    KTRY_SET(auto h, pool.queryRow<StrukPenjualan>(
                         "SELECT id, DATE_FORMAT(waktu,'%Y-%m-%d %H:%i:%s') AS waktu, kasir, shift, metode, "
                         "COALESCE(cara_bayar,'TUNAI') AS caraBayar, "
                         "COALESCE(DATE_FORMAT(jatuh_tempo,'%Y-%m-%d'),'') AS jatuhTempo, subtotal, diskon, ppn, total, "
                         "bayar, kembali, "
                         "CASE WHEN cara_bayar = 'KREDIT' THEN GREATEST(total - COALESCE(dibayar,0), 0) ELSE 0 END AS sisa "
                         "FROM penjualan WHERE id = ?",
                         {id}));
    // No sale has this id: an empty result, and the lines, points and settings are not read.
    if (!h) return std::nullopt;
    StrukPenjualan r = std::move(*h);
    KTRY_SET(r.Items, pool.query<CartItem>("SELECT kode, nama, harga, qty, satuan, disc, total FROM penjualan_item "
                                           "WHERE penjualan_id = ? ORDER BY id",
                                           {id}));

    // Points that left the sale's own customer (masuk = 0) under this sale; a sale without a
    // customer matches no row, so the sum is 0.
    KTRY_SET(auto poin, pool.queryRow("SELECT COALESCE(SUM(poin),0) FROM mutasi_poin WHERE masuk = 0 AND ref_id = ? AND "
                                      "pelanggan_id = (SELECT pelanggan_id FROM penjualan WHERE id = ?)",
                                      {id, id}));
    r.PoinKeluar = poin ? poin->f64(0) : 0;

    r.NamaToko = trim(s.Setting("nama_toko"));
    // A blank shop-name setting falls back to a fixed name.
    if (r.NamaToko.empty()) r.NamaToko = "KELANTRA";
    r.Alamat = trim(s.Setting("alamat"));
    r.NPWP = trim(s.Setting("npwp"));
    return r;
}

}  // namespace kel
