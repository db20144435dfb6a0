/*
 * Handles purchases from suppliers, kept as a head row in pembelian, lines in pembelian_item and
 * instalments in pembayaran_hutang. CreatePurchase checks the payment terms and lines, then writes
 * a DRAFT head and its lines in one document transaction. ReceivePurchase gives finalizeDocument a
 * callback that marks the purchase DITERIMA, settles cash purchases and returns one stock change
 * per line. BayarHutang books instalments on received credit purchases under a lock on the
 * purchase row. The list and detail reads derive Sisa from total and dibayar with sisaOf, and
 * produkDari, shared by creating and receiving, matches line codes to catalogue products without
 * regard to letter case.
 */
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

// The LEFT JOIN gives a purchase without lines itemCount 0; COALESCE fills in TUNAI, an empty due
// date and a paid amount of 0 where the columns are NULL.
const char* const kSelectRow =
    "SELECT p.id, p.no, p.waktu, p.tanggal, COALESCE(p.supplier_nama,'') AS supplierNama, p.status, p.subtotal, "
    "p.diskon, p.ppn, p.total, p.catatan, COUNT(i.id) AS itemCount, COALESCE(p.cara_bayar,'TUNAI') AS caraBayar, "
    "COALESCE(DATE_FORMAT(p.jatuh_tempo,'%Y-%m-%d'),'') AS jatuhTempo, COALESCE(p.dibayar,0) AS dibayar "
    "FROM pembelian p LEFT JOIN pembelian_item i ON i.pembelian_id = p.id";

// This is appended after the optional WHERE. It groups by every selected column that is not
// aggregated and returns the newest first, with id breaking ties within the same waktu.
const char* const kGroupOrder =
    " GROUP BY p.id, p.no, p.waktu, p.tanggal, p.supplier_nama, p.status, p.subtotal, p.diskon, p.ppn, p.total, "
    "p.catatan, p.cara_bayar, p.jatuh_tempo, p.dibayar ORDER BY p.waktu DESC, p.id DESC LIMIT 500";

// The catalogue's code and name of each code (nullopt for a code without a product), in order.
// Receiving moves stock by code, so every line of a purchase must name a product.
Result<std::vector<std::optional<std::pair<std::string, std::string>>>> produkDari(db::Tx& tx,
                                                                                 const std::vector<std::string>& kodes) {
    // The result is sized to the input so that each slot lines up with its code; an empty input
    // returns before the query, since "IN ()" would not be valid SQL.
    std::vector<std::optional<std::pair<std::string, std::string>>> out(kodes.size());
    if (kodes.empty()) return out;
    std::string in;
    db::Args args;
    for (const auto& k : kodes) {
        in += in.empty() ? "?" : ",?";
        args.emplace_back(k);
    }
    KTRY_SET(auto rows, tx.query<KodeNama>("SELECT kode, nama FROM produk WHERE kode IN (" + in + ")", args));
    // Matching ignores ASCII case, so a line "abc" takes the catalogue's "ABC"; a code that
    // appears twice fills both of its slots.
    for (size_t i = 0; i < kodes.size(); ++i)
        for (const auto& r : rows)
            if (lowerASCII(r.kode) == lowerASCII(kodes[i])) out[i] = std::make_pair(r.kode, r.nama);
    return out;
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
    KTRY_SET(auto rows, s.DB().query<PembelianRow>(sql, args));
    // Sisa is never read from the table; it is recomputed for each row.
    for (auto& p : rows) p.Sisa = sisaOf(p.Total, p.Dibayar);
    return rows;
}

// The head, lines and instalments come from three separate reads on the pool.
Result<std::optional<PembelianDetail>> GetPembelianDetail(Store& s, const std::string& id) {
    auto& db = s.DB();
    KTRY_SET(auto head, db.queryRow<PembelianDetail>(
                            "SELECT id, no, waktu, tanggal, COALESCE(supplier_nama,'') AS supplierNama, status, subtotal, "
                            "diskon, ppn, total, catatan, COALESCE(cara_bayar,'TUNAI') AS caraBayar, "
                            "COALESCE(DATE_FORMAT(jatuh_tempo,'%Y-%m-%d'),'') AS jatuhTempo, COALESCE(dibayar,0) AS dibayar "
                            "FROM pembelian WHERE id = ?",
                            {id}));
    if (!head) return std::optional<PembelianDetail>{};
    PembelianDetail d = std::move(*head);
    d.Sisa = sisaOf(d.Total, d.Dibayar);
    // Lines come back sorted by name, with id keeping the order stable among lines that share a
    // name.
    KTRY_SET(d.Items, db.query<PurchaseItem>("SELECT kode, nama, satuan, harga, qty FROM pembelian_item "
                                             "WHERE pembelian_id = ? ORDER BY nama, id",
                                             {id}));
    KTRY_SET(d.Riwayat, db.query<PembayaranHutang>("SELECT id, waktu, tanggal, jumlah, COALESCE(metode,'TUNAI') AS metode, "
                                                   "COALESCE(catatan,'') AS catatan FROM pembayaran_hutang "
                                                   "WHERE pembelian_id = ? ORDER BY waktu, id",
                                                   {id}));
    return std::optional<PembelianDetail>(std::move(d));
}

// A failed lookup also falls back to the code.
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
    // Input is trimmed and upper-cased, so " kredit " becomes KREDIT and an empty value means
    // TUNAI.
    std::string caraBayar = upperASCII(trim(caraBayarIn));
    if (caraBayar.empty()) caraBayar = "TUNAI";
    if (!kCaraBayar.has(caraBayar)) return fail("cara bayar harus TUNAI atau KREDIT");
    std::optional<std::string> jatuhTempo;
    // A cash purchase ignores jatuhTempoIn and stores NULL as its due date.
    if (caraBayar == "KREDIT") {
        if (!isDateYMD(jatuhTempoIn)) return fail("pembelian kredit wajib punya jatuh tempo (YYYY-MM-DD)");
        jatuhTempo = jatuhTempoIn;
    }

    double subtotal = 0;
    for (const auto& it : items) subtotal += it.Harga * it.Qty;

    // One clock reading supplies waktu, tanggal, the document number and created_at, so all of
    // them agree.
    const TimePoint now = clock::now();
    const std::string waktu = fmtDateTime(now);
    const std::string tanggal = fmtDate(now);

    return documentTransaction<std::string>(
        s.DB(),
        [&](db::Tx& tx) -> Result<std::string> {
            // The same number serves as the purchase's id and its no.
            const std::string no = documentNumber("PB", now, nextRunningNumber(tx, "pembelian"));
            // Each line names its product as the catalogue writes its code; a line without a name
            // takes the product's.
            std::vector<std::string> kodes;
            for (const auto& it : items) kodes.push_back(it.Kode);
            KTRY_SET(auto produk, produkDari(tx, kodes));
            std::vector<PurchaseItem> lines = items;
            for (size_t i = 0; i < lines.size(); ++i) {
                // The error names the first line without a product, counting lines from 1.
                if (!produk[i])
                    return fail(fmt::format("kode {} (baris {}) tidak ada di daftar produk; tambahkan produknya dulu",
                                            kel::quoted(lines[i].Kode), i + 1));
                // The stored code takes the catalogue's spelling, so later lookups by code find
                // it.
                lines[i].Kode = produk[i]->first;
                if (trim(lines[i].Nama).empty()) lines[i].Nama = produk[i]->second;
            }
            std::optional<int64_t> supplierId;
            // An unknown supplier code leaves supplier_id NULL, while supplierNama is still
            // stored.
            KTRY_SET(auto sup, tx.queryRow("SELECT id FROM supplier WHERE kode = ?", {supplierKode}));
            if (sup) supplierId = sup->i64(0);
            KTRY(tx.exec("INSERT INTO pembelian (id, no, waktu, tanggal, supplier_id, supplier_nama, status, subtotal, "
                         "diskon, ppn, total, catatan, cara_bayar, jatuh_tempo, dibayar, created_at) "
                         "VALUES (?,?,?,?,?,?,'DRAFT',?,0,0,?,?,?,?,0,?)",
                         {no, no, waktu, tanggal, supplierId, supplierNama, subtotal, subtotal, catatan, caraBayar,
                          jatuhTempo, waktu}));
            // Each line is stored with no discount and a total of Qty×Harga.
            for (const auto& it : lines) {
                KTRY(tx.exec("INSERT INTO pembelian_item (pembelian_id, kode, nama, satuan, harga, qty, disc, total) "
                             "VALUES (?,?,?,?,?,?,0,?)",
                             {no, it.Kode, it.Nama, it.Satuan, it.Harga, it.Qty, it.Qty * it.Harga}));
            }
            return no;
        },
        true);
}

// The callback runs on the transaction that finalizeDocument passes in, and returns each line as a
// stock change.
Result<void> ReceivePurchase(Store& s, const std::string& id) {
    auto receive = [&](db::Tx& tx) -> Result<std::vector<StockChange>> {
        // A cash purchase is settled when its goods arrive, so it never shows as debt.
        KTRY(tx.exec("UPDATE pembelian SET status = 'DITERIMA', "
                     "dibayar = CASE WHEN cara_bayar = 'TUNAI' THEN total ELSE dibayar END WHERE id = ?",
                     {id}));
        // The line's qty becomes a positive delta, and its price becomes the purchase price
        // carried by the change, in line order.
        KTRY_SET(auto changes, tx.query<StockChange>("SELECT kode, qty AS delta, harga AS hargaBeli, satuan FROM "
                                                     "pembelian_item WHERE pembelian_id = ? ORDER BY id",
                                                     {id}));
        // An order written before its codes were checked may name a product that does not exist:
        // it waits until the product is made rather than being received without its goods.
        std::vector<std::string> kodes;
        for (const auto& c : changes) kodes.push_back(c.kode);
        KTRY_SET(auto produk, produkDari(tx, kodes));
        // This check runs again at receipt because an order written earlier may name a code that
        // has no product.
        for (size_t i = 0; i < kodes.size(); ++i)
            if (!produk[i])
                return fail(fmt::format("kode {} di PO ini tidak ada di daftar produk; tambahkan produknya dulu, lalu terima "
                                        "lagi",
                                        kel::quoted(kodes[i])));
        return changes;
    };
    return finalizeDocument(s, {"pembelian", "DITERIMA", "pembelian tidak ditemukan", "PEMBELIAN", "Terima pembelian "},
                            id, receive);
}

Result<double> BayarHutang(Store& s, const std::string& id, double jumlah, const std::string& metodeIn,
                           const std::string& catatan) {
    // The negated test also refuses NaN, along with 0 and negative amounts.
    if (!(jumlah > 0)) return fail("nominal pembayaran harus lebih dari 0");
    std::string metode = upperASCII(trim(metodeIn));
    // The method is only normalised, not checked against a list.
    if (metode.empty()) metode = "TUNAI";
    return documentTransaction<double>(
        s.DB(),
        [&](db::Tx& tx) -> Result<double> {
            // FOR UPDATE makes concurrent instalments on one purchase wait in turn, so each one
            // reads the dibayar left by the one before.
            KTRY_SET(auto head, tx.queryRow<PembelianRow>("SELECT cara_bayar AS caraBayar, status, total, dibayar "
                                                          "FROM pembelian WHERE id = ? FOR UPDATE",
                                                          {id}));
            if (!head) return fail("pembelian tidak ditemukan");
            // Cash purchases are settled at receipt, so only credit purchases carry debt that can
            // be paid in instalments.
            if (head->CaraBayar != "KREDIT") return fail("hanya pembelian kredit yang bisa dicicil");
            if (head->Status != "DITERIMA") return fail("barang belum diterima, belum ada hutang yang bisa dibayar");
            const double total = head->Total;
            const double dibayar = head->Dibayar;
            const double sisa = sisaOf(total, dibayar);
            if (sisa <= 0) return fail("hutang sudah lunas");
            // An amount that exceeds the remainder only by the residue of fractional sums pays it off.
            if (jumlah - sisa > kSisaEpsilon) return fail("nominal melebihi sisa hutang " + fmtRupiah(sisa));
            const TimePoint now = clock::now();
            const std::string waktu = fmtDateTime(now);
            KTRY(tx.exec("INSERT INTO pembayaran_hutang (pembelian_id, waktu, tanggal, jumlah, metode, catatan, "
                         "created_at) VALUES (?,?,?,?,?,?,?)",
                         {id, waktu, fmtDate(now), jumlah, metode, catatan, waktu}));
            // A purchase paid 200000 that receives 100000 is stored with dibayar 300000; the
            // answer is sisaOf for that new figure.
            const double baru = dibayar + jumlah;
            KTRY(tx.exec("UPDATE pembelian SET dibayar = ? WHERE id = ?", {baru, id}));
            return sisaOf(total, baru);
        },
        false);
}

}  // namespace kel
