#include "store/pembelian.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/format.hpp"
#include "common/text.hpp"
#include "store/document.hpp"
#include "store/periksa.hpp"

namespace kel {

namespace {

const char* const kSelectRow =
    "SELECT p.id, p.no, p.waktu, p.tanggal, COALESCE(p.supplier_nama,''), p.status, p.subtotal, p.diskon, p.ppn, "
    "p.total, p.catatan, COUNT(i.id), COALESCE(p.cara_bayar,'TUNAI'), "
    "COALESCE(DATE_FORMAT(p.jatuh_tempo,'%Y-%m-%d'),''), COALESCE(p.dibayar,0) "
    "FROM pembelian p LEFT JOIN pembelian_item i ON i.pembelian_id = p.id";

const char* const kGroupOrder =
    " GROUP BY p.id, p.no, p.waktu, p.tanggal, p.supplier_nama, p.status, p.subtotal, p.diskon, p.ppn, p.total, "
    "p.catatan, p.cara_bayar, p.jatuh_tempo, p.dibayar ORDER BY p.waktu DESC, p.id DESC LIMIT 500";

PembelianRow rowOf(const db::Row& r) {
    PembelianRow p;
    p.ID = r.str(0);
    p.No = r.str(1);
    p.Waktu = r.str(2);
    p.Tanggal = r.str(3);
    p.SupplierNama = r.str(4);
    p.Status = r.str(5);
    p.Subtotal = r.f64(6);
    p.Diskon = r.f64(7);
    p.PPN = r.f64(8);
    p.Total = r.f64(9);
    p.Catatan = r.str(10);
    p.ItemCount = r.i64(11);
    p.CaraBayar = r.str(12);
    p.JatuhTempo = r.str(13);
    p.Dibayar = r.f64(14);
    p.Sisa = sisaOf(p.Total, p.Dibayar);
    return p;
}

}  // namespace

Result<std::vector<PembelianRow>> ListPembelian(Store& s, const std::string& tanggal) {
    std::string sql = kSelectRow;
    db::Args args;
    if (!tanggal.empty()) {
        sql += " WHERE p.tanggal = ?";
        args.emplace_back(tanggal);
    }
    sql += kGroupOrder;
    KTRY_SET(auto rows, s.DB().query(sql, args));
    std::vector<PembelianRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(rowOf(r));
    return out;
}

Result<std::optional<PembelianDetail>> GetPembelianDetail(Store& s, const std::string& id) {
    auto& db = s.DB();
    KTRY_SET(auto head, db.queryRow("SELECT id, no, waktu, tanggal, COALESCE(supplier_nama,''), status, subtotal, "
                                    "diskon, ppn, total, catatan, COALESCE(cara_bayar,'TUNAI'), "
                                    "COALESCE(DATE_FORMAT(jatuh_tempo,'%Y-%m-%d'),''), COALESCE(dibayar,0) "
                                    "FROM pembelian WHERE id = ?",
                                    {id}));
    if (!head) return std::optional<PembelianDetail>{};
    const auto& r = *head;
    PembelianDetail d;
    d.ID = r.str(0);
    d.No = r.str(1);
    d.Waktu = r.str(2);
    d.Tanggal = r.str(3);
    d.SupplierNama = r.str(4);
    d.Status = r.str(5);
    d.Subtotal = r.f64(6);
    d.Diskon = r.f64(7);
    d.PPN = r.f64(8);
    d.Total = r.f64(9);
    d.Catatan = r.str(10);
    d.CaraBayar = r.str(11);
    d.JatuhTempo = r.str(12);
    d.Dibayar = r.f64(13);
    d.Sisa = sisaOf(d.Total, d.Dibayar);

    KTRY_SET(auto items, db.query("SELECT kode, nama, satuan, harga, qty FROM pembelian_item WHERE pembelian_id = ? "
                                  "ORDER BY nama, id",
                                  {id}));
    for (const auto& it : items)
        d.Items.push_back(PurchaseItem{it.str(0), it.str(1), it.str(2), it.f64(3), it.f64(4)});

    KTRY_SET(auto pays, db.query("SELECT id, waktu, tanggal, jumlah, COALESCE(metode,'TUNAI'), COALESCE(catatan,'') "
                                 "FROM pembayaran_hutang WHERE pembelian_id = ? ORDER BY waktu, id",
                                 {id}));
    for (const auto& p : pays)
        d.Riwayat.push_back(PembayaranHutang{p.i64(0), p.str(1), p.str(2), p.f64(3), p.str(4), p.str(5)});
    return std::optional<PembelianDetail>(std::move(d));
}

std::string supplierNamaForKode(Store& s, const std::string& supplierKode) {
    auto row = s.DB().queryRow("SELECT nama FROM supplier WHERE kode = ?", {supplierKode});
    if (row && *row) {
        std::string nama = (*row)->str(0);
        if (!nama.empty()) return nama;
    }
    return supplierKode;
}

Result<std::string> CreatePurchase(Store& s, const std::string& supplierKode, const std::string& supplierNama,
                                   const std::vector<PurchaseItem>& items, const std::string& catatan,
                                   const std::string& caraBayarIn, const std::string& jatuhTempoIn) {
    if (items.empty()) return fail("minimal satu item pembelian");
    KTRY(periksaBarisDokumen(items));
    std::string caraBayar = upperASCII(trim(caraBayarIn));
    if (caraBayar.empty()) caraBayar = "TUNAI";
    if (caraBayar != "TUNAI" && caraBayar != "KREDIT") return fail("cara bayar harus TUNAI atau KREDIT");
    std::optional<std::string> jatuhTempo;
    if (caraBayar == "KREDIT") {
        if (!isDateYMD(jatuhTempoIn)) return fail("pembelian kredit wajib punya jatuh tempo (YYYY-MM-DD)");
        jatuhTempo = jatuhTempoIn;
    }

    double subtotal = 0;
    for (const auto& it : items) subtotal += it.Harga * it.Qty;

    const TimePoint now = clock::now();
    const std::string waktu = fmtDateTime(now);
    const std::string tanggal = fmtDate(now);

    return documentTransaction<std::string>(
        s.DB(),
        [&](db::Tx& tx) -> Result<std::string> {
            const std::string no = documentNumber("PB", now, nextRunningNumber(tx, "pembelian"));
            std::optional<int64_t> supplierId;
            KTRY_SET(auto sup, tx.queryRow("SELECT id FROM supplier WHERE kode = ?", {supplierKode}));
            if (sup) supplierId = sup->i64(0);
            KTRY(tx.exec("INSERT INTO pembelian (id, no, waktu, tanggal, supplier_id, supplier_nama, status, subtotal, "
                         "diskon, ppn, total, catatan, cara_bayar, jatuh_tempo, dibayar, created_at) "
                         "VALUES (?,?,?,?,?,?,'DRAFT',?,0,0,?,?,?,?,0,?)",
                         {no, no, waktu, tanggal, supplierId, supplierNama, subtotal, subtotal, catatan, caraBayar,
                          jatuhTempo, waktu}));
            for (const auto& it : items) {
                KTRY(tx.exec("INSERT INTO pembelian_item (pembelian_id, kode, nama, satuan, harga, qty, disc, total) "
                             "VALUES (?,?,?,?,?,?,0,?)",
                             {no, it.Kode, it.Nama, it.Satuan, it.Harga, it.Qty, it.Qty * it.Harga}));
            }
            return no;
        },
        true);
}

Result<void> ReceivePurchase(Store& s, const std::string& id) {
    auto receive = [&](db::Tx& tx) -> Result<std::vector<StockChange>> {
        // A cash purchase is settled when its goods arrive, so it never shows as debt.
        KTRY(tx.exec("UPDATE pembelian SET status = 'DITERIMA', "
                     "dibayar = CASE WHEN cara_bayar = 'TUNAI' THEN total ELSE dibayar END WHERE id = ?",
                     {id}));
        KTRY_SET(auto lines, tx.query("SELECT kode, qty, harga, satuan FROM pembelian_item WHERE pembelian_id = ? "
                                      "ORDER BY id",
                                      {id}));
        std::vector<StockChange> changes;
        for (const auto& l : lines)
            changes.push_back({.kode = l.str(0), .delta = l.f64(1), .hargaBeli = l.f64(2), .satuan = l.str(3)});
        return changes;
    };
    return finaliseDocument(s, {"pembelian", "DITERIMA", "pembelian tidak ditemukan", "PEMBELIAN", "Terima pembelian "},
                            id, receive);
}

Result<double> BayarHutang(Store& s, const std::string& id, double jumlah, const std::string& metodeIn,
                           const std::string& catatan) {
    if (!(jumlah > 0)) return fail("nominal pembayaran harus lebih dari 0");
    std::string metode = upperASCII(trim(metodeIn));
    if (metode.empty()) metode = "TUNAI";
    return documentTransaction<double>(
        s.DB(),
        [&](db::Tx& tx) -> Result<double> {
            KTRY_SET(auto head, tx.queryRow("SELECT cara_bayar, status, total, dibayar FROM pembelian WHERE id = ? "
                                            "FOR UPDATE",
                                            {id}));
            if (!head) return fail("pembelian tidak ditemukan");
            if (head->str(0) != "KREDIT") return fail("hanya pembelian kredit yang bisa dicicil");
            if (head->str(1) != "DITERIMA") return fail("barang belum diterima, belum ada hutang yang bisa dibayar");
            const double total = head->f64(2);
            const double dibayar = head->f64(3);
            const double sisa = sisaOf(total, dibayar);
            if (sisa <= 0) return fail("hutang sudah lunas");
            // An amount that exceeds the remainder only by the residue of fractional sums pays it off.
            if (jumlah - sisa > kSisaEpsilon) return fail("nominal melebihi sisa hutang " + fmtRupiah(sisa));
            const TimePoint now = clock::now();
            const std::string waktu = fmtDateTime(now);
            KTRY(tx.exec("INSERT INTO pembayaran_hutang (pembelian_id, waktu, tanggal, jumlah, metode, catatan, "
                         "created_at) VALUES (?,?,?,?,?,?,?)",
                         {id, waktu, fmtDate(now), jumlah, metode, catatan, waktu}));
            const double baru = dibayar + jumlah;
            KTRY(tx.exec("UPDATE pembelian SET dibayar = ? WHERE id = ?", {baru, id}));
            return sisaOf(total, baru);
        },
        false);
}

}  // namespace kel
