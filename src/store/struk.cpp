#include "store/struk.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace kel {

Result<std::optional<StrukPenjualan>> BacaStruk(Store& s, const std::string& id) {
    auto& pool = s.DB();
    KTRY_SET(auto h, pool.queryRow("SELECT id, DATE_FORMAT(waktu,'%Y-%m-%d %H:%i:%s'), kasir, shift, metode, "
                                   "COALESCE(cara_bayar,'TUNAI'), COALESCE(DATE_FORMAT(jatuh_tempo,'%Y-%m-%d'),''), "
                                   "subtotal, diskon, ppn, total, bayar, kembali, COALESCE(dibayar,0) "
                                   "FROM penjualan WHERE id = ?",
                                   {id}));
    if (!h) return std::nullopt;
    StrukPenjualan r;
    r.ID = h->str(0);
    r.Waktu = h->str(1);
    r.Kasir = h->str(2);
    r.Shift = h->str(3);
    r.Metode = h->str(4);
    r.CaraBayar = h->str(5);
    r.JatuhTempo = h->str(6);
    r.Subtotal = h->f64(7);
    r.Diskon = h->f64(8);
    r.PPN = h->f64(9);
    r.Total = h->f64(10);
    r.Bayar = h->f64(11);
    r.Kembali = h->f64(12);
    r.Sisa = r.CaraBayar == "KREDIT" ? std::max(0.0, r.Total - h->f64(13)) : 0;

    KTRY_SET(auto items, pool.query("SELECT kode, nama, harga, qty, satuan, disc, total FROM penjualan_item "
                                    "WHERE penjualan_id = ? ORDER BY id",
                                    {id}));
    for (const auto& row : items)
        r.Items.push_back(CartItem{row.str(0), row.str(1), row.f64(2), row.i64(3), row.str(4), row.f64(5), row.f64(6)});

    KTRY_SET(auto poin, pool.queryRow("SELECT COALESCE(SUM(poin),0) FROM mutasi_poin WHERE masuk = 0 AND ref_id = ? AND "
                                      "pelanggan_id = (SELECT pelanggan_id FROM penjualan WHERE id = ?)",
                                      {id, id}));
    r.PoinKeluar = poin ? poin->f64(0) : 0;

    r.NamaToko = trim(s.Setting("nama_toko"));
    if (r.NamaToko.empty()) r.NamaToko = "KELANTRA";
    r.Alamat = trim(s.Setting("alamat"));
    r.NPWP = trim(s.Setting("npwp"));
    return r;
}

}  // namespace kel
