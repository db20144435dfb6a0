#include "store/retur.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/format.hpp"
#include "common/text.hpp"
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

namespace {

bool isPenjualan(const std::string& tipe) { return tipe == "PENJUALAN"; }

// Quantities may carry a fraction (a purchase of 0.5 kg); sums of them are compared with this slack.
constexpr double kSelisihQty = 1e-9;

std::string teksQty(double v) { return fmtAngka(3, v); }

// The document a return names: its id as stored and its products with what may still come back.
struct DokumenRetur {
    std::string id;
    std::vector<ReturSisa> baris;
};

// Reads the document `ref` names for a return of `tipe` on `q` (the pool, or a transaction that
// locks the document's row so that returns of one document follow each other). A sale must be
// completed, a purchase received: goods that never came in cannot go back.
template <class Q>
Result<DokumenRetur> bacaDokumen(Q& q, const std::string& tipe, const std::string& ref, bool kunci) {
    const bool jual = isPenjualan(tipe);
    if (ref.empty()) return fail(jual ? "No. struk wajib diisi" : "No. PO wajib diisi");
    const std::string lock = kunci ? " FOR UPDATE" : "";
    DokumenRetur d;
    db::Rows lines;
    // The value of a unit of a sold product: what its lines came to after their own discounts, less
    // the line's share of the sale's discount (promotions, the customer's level), without PPN.
    double bagian = 1;
    if (jual) {
        KTRY_SET(auto head, q.queryRow("SELECT id, subtotal, diskon FROM penjualan WHERE id = ? AND status = 'SELESAI'" + lock,
                                       {ref}));
        if (!head) return fail("No. struk tidak ditemukan");
        d.id = head->str(0);
        KTRY_SET(lines, q.query("SELECT MIN(kode), MAX(nama), SUM(qty), SUM(total) FROM penjualan_item "
                                "WHERE penjualan_id = ? GROUP BY kode ORDER BY MIN(id)",
                                {d.id}));
        double nilaiBaris = 0;
        for (const auto& l : lines) nilaiBaris += l.f64(3);
        const double bersih = head->f64(1) - head->f64(2);
        if (nilaiBaris > 0 && bersih >= 0 && bersih < nilaiBaris) bagian = bersih / nilaiBaris;
    } else {
        KTRY_SET(auto head, q.queryRow("SELECT id, status FROM pembelian WHERE id = ?" + lock, {ref}));
        if (!head) return fail("No. PO tidak ditemukan");
        d.id = head->str(0);
        if (head->str(1) != "DITERIMA")
            return fail(fmt::format("PO {} belum diterima: belum ada barang yang bisa diretur", d.id));
        KTRY_SET(lines, q.query("SELECT MIN(kode), MAX(nama), SUM(qty), SUM(qty * harga) FROM pembelian_item "
                                "WHERE pembelian_id = ? GROUP BY kode ORDER BY MIN(id)",
                                {d.id}));
    }
    KTRY_SET(auto diretur, q.query("SELECT ri.kode, SUM(ri.qty) FROM retur_item ri JOIN retur r ON r.id = ri.retur_id "
                                   "WHERE r.tipe = ? AND r.ref_id = ? GROUP BY ri.kode",
                                   {tipe, d.id}));
    for (const auto& l : lines) {
        ReturSisa b{l.str(0), l.str(1), 0, l.f64(2), 0, 0};
        if (b.Qty > 0) b.Harga = l.f64(3) / b.Qty * bagian;
        for (const auto& r : diretur)
            if (lowerASCII(r.str(0)) == lowerASCII(b.Kode)) b.Diretur += r.f64(1);
        b.Sisa = b.Qty - b.Diretur > kSelisihQty ? b.Qty - b.Diretur : 0;
        d.baris.push_back(std::move(b));
    }
    return d;
}

}  // namespace

Result<std::vector<ReturSisa>> ListReturSisa(Store& s, const std::string& tipe, const std::string& refId) {
    KTRY_SET(auto d, bacaDokumen(s.DB(), tipe, trim(refId), false));
    return std::move(d.baris);
}

Result<std::string> CreateRetur(Store& s, const std::string& tipe, const std::string& refIn, const std::string& kasir,
                                const std::string& alasan, const std::vector<ReturItem>& items) {
    if (tipe != "PENJUALAN" && tipe != "PEMBELIAN") return fail("tipe retur harus PENJUALAN atau PEMBELIAN");
    if (items.empty()) return fail("minimal satu item retur");
    for (size_t i = 0; i < items.size(); ++i) KTRY(periksaQtyDokumen(items[i].Qty, i + 1));
    const std::string ref = trim(refIn);
    const bool jual = isPenjualan(tipe);
    // Goods sent back to the supplier leave the shop; goods a customer brings back come in.
    const std::string refType = jual ? "RETUR_PENJUALAN" : "RETUR_PEMBELIAN";

    const TimePoint now = clock::now();
    const std::string waktu = fmtDateTime(now);
    const std::string tanggal = fmtDate(now);
    return documentTransaction<std::string>(
        s.DB(),
        [&](db::Tx& tx) -> Result<std::string> {
            KTRY_SET(auto dok, bacaDokumen(tx, tipe, ref, true));
            // Each line becomes the document's product, at the document's price; the lines of one
            // product together stay within what may still come back.
            std::vector<ReturItem> lines;
            std::vector<double> diminta(dok.baris.size(), 0);
            std::vector<const ReturSisa*> produk;
            for (size_t i = 0; i < items.size(); ++i) {
                const auto& it = items[i];
                const auto b = std::find_if(dok.baris.begin(), dok.baris.end(), [&](const ReturSisa& x) {
                    return lowerASCII(x.Kode) == lowerASCII(trim(it.Kode));
                });
                if (b == dok.baris.end())
                    return fail(fmt::format("{} (baris {}) tidak ada di {} {}", trim(it.Kode), i + 1,
                                            jual ? "struk" : "PO", dok.id));
                const size_t k = static_cast<size_t>(b - dok.baris.begin());
                diminta[k] += it.Qty;
                if (diminta[k] > b->Sisa + kSelisihQty)
                    return fail(fmt::format("retur {} melebihi yang bisa dikembalikan: maks {} ({} {}, sudah diretur {})",
                                            b->Nama, teksQty(b->Sisa), jual ? "terjual" : "dibeli", teksQty(b->Qty),
                                            teksQty(b->Diretur)));
                lines.push_back(ReturItem{b->Kode, b->Nama, it.Qty, b->Harga, it.Qty * b->Harga});
                if (std::find(produk.begin(), produk.end(), &*b) == produk.end()) produk.push_back(&*b);
            }
            // Products first, in a fixed order, before the return's own rows are written.
            std::vector<std::string> kodes;
            for (const auto* b : produk) kodes.push_back(b->Kode);
            KTRY_SET(auto locked, lockProducts(tx, kodes));
            if (!jual) {
                // Goods that are not in the shop cannot go back to the supplier.
                for (const auto* b : produk) {
                    const double qty = diminta[static_cast<size_t>(b - dok.baris.data())];
                    for (const auto& p : locked)
                        if (lowerASCII(p.kode) == lowerASCII(b->Kode) && p.stok + kSelisihQty < qty)
                            return fail(fmt::format("stok {} tinggal {}, tidak cukup untuk retur {}", b->Nama,
                                                    teksQty(p.stok), teksQty(qty)));
                }
            }
            double total = 0;
            for (const auto& l : lines) total += l.Total;
            const std::string no = documentNumber(tipe, now, nextRunningNumber(tx, "retur", tipe));
            KTRY(tx.exec("INSERT INTO retur (id, no, waktu, tanggal, tipe, ref_id, kasir, total, alasan, created_at) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?)",
                         {no, no, waktu, tanggal, tipe, dok.id, kasir, total, alasan, waktu}));
            std::vector<StockChange> changes;
            for (const auto& l : lines) {
                KTRY(tx.exec("INSERT INTO retur_item (retur_id, kode, nama, qty, harga, total) VALUES (?,?,?,?,?,?)",
                             {no, l.Kode, l.Nama, l.Qty, l.Harga, l.Total}));
                changes.push_back(StockChange{.kode = l.Kode,
                                              .delta = jual ? l.Qty : -l.Qty,
                                              .waktu = waktu,
                                              .tanggal = tanggal,
                                              .refType = refType,
                                              .refId = no,
                                              .catatan = "Retur " + tipe});
            }
            KTRY(applyStockChanges(tx, changes));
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
