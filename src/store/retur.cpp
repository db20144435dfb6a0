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

// One product of a document: its lines summed (their value after their own discounts).
struct BarisDokumen {
    std::string kode, nama;
    double qty = 0, nilai = 0;
    KEL_FIELDS(BarisDokumen, F("kode", &BarisDokumen::kode), F("nama", &BarisDokumen::nama),
               F("qty", &BarisDokumen::qty), F("nilai", &BarisDokumen::nilai))
};
struct KepalaPenjualan {
    std::string id;
    double subtotal = 0, diskon = 0;
    KEL_FIELDS(KepalaPenjualan, F("id", &KepalaPenjualan::id), F("subtotal", &KepalaPenjualan::subtotal),
               F("diskon", &KepalaPenjualan::diskon))
};
struct KepalaPembelian {
    std::string id, status;
    KEL_FIELDS(KepalaPembelian, F("id", &KepalaPembelian::id), F("status", &KepalaPembelian::status))
};
// What the earlier returns of a document took of one product.
struct Diretur {
    std::string kode;
    double qty = 0;
    KEL_FIELDS(Diretur, F("kode", &Diretur::kode), F("qty", &Diretur::qty))
};

// The document a return names: its id as stored and its products with what may still come back.
struct DokumenRetur {
    std::string id;
    std::vector<ReturSisa> baris;
};

// Reads the document `ref` names for a return of `tipe` on `q`, with its products (what may still
// come back is filled in by sudahDiretur). A sale must be completed, a purchase received: goods that
// never came in cannot go back.
template <class Q>
Result<DokumenRetur> bacaDokumen(Q& q, const std::string& tipe, const std::string& ref) {
    const bool jual = isPenjualan(tipe);
    if (ref.empty()) return fail(jual ? "No. struk wajib diisi" : "No. PO wajib diisi");
    DokumenRetur d;
    std::vector<BarisDokumen> lines;
    // The value of a unit of a sold product: what its lines came to after their own discounts, less
    // the line's share of the sale's discount (promotions, the customer's level), without PPN.
    double bagian = 1;
    if (jual) {
        KTRY_SET(auto head, q.template queryRow<KepalaPenjualan>(
                                "SELECT id, subtotal, diskon FROM penjualan WHERE id = ? AND status = 'SELESAI'", {ref}));
        if (!head) return fail("No. struk tidak ditemukan");
        d.id = head->id;
        KTRY_SET(lines, q.template query<BarisDokumen>("SELECT MIN(kode) AS kode, MAX(nama) AS nama, SUM(qty) AS qty, "
                                                       "SUM(total) AS nilai FROM penjualan_item WHERE penjualan_id = ? "
                                                       "GROUP BY kode ORDER BY MIN(id)",
                                                       {d.id}));
        double nilaiBaris = 0;
        for (const auto& l : lines) nilaiBaris += l.nilai;
        const double bersih = head->subtotal - head->diskon;
        if (nilaiBaris > 0 && bersih >= 0 && bersih < nilaiBaris) bagian = bersih / nilaiBaris;
    } else {
        KTRY_SET(auto head, q.template queryRow<KepalaPembelian>("SELECT id, status FROM pembelian WHERE id = ?", {ref}));
        if (!head) return fail("No. PO tidak ditemukan");
        d.id = head->id;
        if (head->status != "DITERIMA")
            return fail(fmt::format("PO {} belum diterima: belum ada barang yang bisa diretur", d.id));
        KTRY_SET(lines, q.template query<BarisDokumen>("SELECT MIN(kode) AS kode, MAX(nama) AS nama, SUM(qty) AS qty, "
                                                       "SUM(qty * harga) AS nilai FROM pembelian_item "
                                                       "WHERE pembelian_id = ? GROUP BY kode ORDER BY MIN(id)",
                                                       {d.id}));
    }
    for (auto& l : lines) {
        ReturSisa b{std::move(l.kode), std::move(l.nama), 0, l.qty, 0, l.qty};
        if (b.Qty > 0) b.Harga = l.nilai / b.Qty * bagian;
        d.baris.push_back(std::move(b));
    }
    return d;
}

// What the earlier returns of the document took of each product, and so what may still come back.
// `terkunci`: read as committed (a locking read), once the products are locked, so that a return of
// the same product from the same document recorded meanwhile is counted.
template <class Q>
Result<void> sudahDiretur(Q& q, const std::string& tipe, DokumenRetur& d, bool terkunci) {
    KTRY_SET(auto diretur,
             q.template query<Diretur>(std::string("SELECT ri.kode, SUM(ri.qty) AS qty FROM retur_item ri JOIN retur r "
                                                   "ON r.id = ri.retur_id WHERE r.tipe = ? AND r.ref_id = ? GROUP BY ri.kode") +
                                           (terkunci ? " LOCK IN SHARE MODE" : ""),
                                       {tipe, d.id}));
    for (auto& b : d.baris) {
        b.Diretur = 0;
        for (const auto& r : diretur)
            if (lowerASCII(r.kode) == lowerASCII(b.Kode)) b.Diretur += r.qty;
        b.Sisa = b.Qty - b.Diretur > kSelisihQty ? b.Qty - b.Diretur : 0;
    }
    return {};
}

}  // namespace

Result<std::vector<ReturSisa>> ListReturSisa(Store& s, const std::string& tipe, const std::string& refId) {
    KTRY_SET(auto d, bacaDokumen(s.DB(), tipe, trim(refId)));
    KTRY(sudahDiretur(s.DB(), tipe, d, false));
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
            KTRY_SET(auto dok, bacaDokumen(tx, tipe, ref));
            // Each line becomes the document's product, at the document's price.
            std::vector<size_t> baris;  // of each line, its product on the document
            std::vector<std::string> kodes;
            for (size_t i = 0; i < items.size(); ++i) {
                const auto b = std::find_if(dok.baris.begin(), dok.baris.end(), [&](const ReturSisa& x) {
                    return lowerASCII(x.Kode) == lowerASCII(trim(items[i].Kode));
                });
                if (b == dok.baris.end())
                    return fail(fmt::format("{} (baris {}) tidak ada di {} {}", trim(items[i].Kode), i + 1,
                                            jual ? "struk" : "PO", dok.id));
                baris.push_back(static_cast<size_t>(b - dok.baris.begin()));
                if (std::find(kodes.begin(), kodes.end(), b->Kode) == kodes.end()) kodes.push_back(b->Kode);
            }
            // Products first, in a fixed order, as every stock document locks them: two returns of
            // one product from one document follow each other here, and the second one then counts
            // what the first took.
            KTRY_SET(auto locked, lockProducts(tx, kodes));
            KTRY(sudahDiretur(tx, tipe, dok, true));
            // The lines of one product together stay within what may still come back.
            std::vector<ReturItem> lines;
            std::vector<double> diminta(dok.baris.size(), 0);
            for (size_t i = 0; i < items.size(); ++i) {
                const ReturSisa& b = dok.baris[baris[i]];
                diminta[baris[i]] += items[i].Qty;
                if (diminta[baris[i]] > b.Sisa + kSelisihQty)
                    return fail(fmt::format("retur {} melebihi yang bisa dikembalikan: maks {} ({} {}, sudah diretur {})",
                                            b.Nama, teksQty(b.Sisa), jual ? "terjual" : "dibeli", teksQty(b.Qty),
                                            teksQty(b.Diretur)));
                lines.push_back(ReturItem{b.Kode, b.Nama, items[i].Qty, b.Harga, items[i].Qty * b.Harga});
            }
            if (!jual) {
                // Goods that are not in the shop cannot go back to the supplier.
                for (size_t k = 0; k < dok.baris.size(); ++k) {
                    if (diminta[k] <= 0) continue;
                    for (const auto& p : locked)
                        if (lowerASCII(p.kode) == lowerASCII(dok.baris[k].Kode) && p.stok + kSelisihQty < diminta[k])
                            return fail(fmt::format("stok {} tinggal {}, tidak cukup untuk retur {}", dok.baris[k].Nama,
                                                    teksQty(p.stok), teksQty(diminta[k])));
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
