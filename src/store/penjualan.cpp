#include "store/penjualan.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/format.hpp"
#include "common/text.hpp"
#include "schema/rekap.hpp"
#include "store/outbox.hpp"
#include "store/periksa.hpp"
#include "store/pricing_rule.hpp"
#include "store/stok.hpp"

namespace kel {

std::string formatSaleNo(const std::string& yyyymmdd, int64_t seq) { return fmt::format("TRX-{}-{:04d}", yyyymmdd, seq); }
std::string formatHoldNo(int64_t seq) { return fmt::format("HOLD-{:03d}", seq); }

namespace {

// A sale, a held cart or an instalment is run again this many times when it loses a deadlock, waits
// too long for a lock, or finds its number taken by another till at the same moment.
constexpr int kAttempts = 12;

// Greatest running number in use, compared as numbers: past 9999 the text order would put
// TRX-...-9999 above TRX-...-10000 and hand out a number twice; the date in the id does not count
// (after the clock was set back, a later-dated sale may carry a smaller number). This is the
// maximum of CAST(SUBSTRING(id, start) AS UNSIGNED) over the table, read from the indexed column
// `urut` (store.cpp), which holds that number for every id whose number is plain digits; the ids it
// leaves NULL (none that the program writes) are cast one by one.
template <class Q>
Result<int64_t> lastSeq(Q& q, const char* table, int start) {
    KTRY_SET(auto row, q.queryRow(fmt::format("SELECT GREATEST((SELECT COALESCE(MAX(urut), 0) FROM {0}), "
                                              "(SELECT COALESCE(MAX(CAST(SUBSTRING(id, {1}) AS UNSIGNED)), 0) FROM {0} "
                                              "WHERE urut IS NULL))",
                                              table, start)));
    return row ? row->i64(0) : 0;
}

template <class Q>
Result<int64_t> lastSaleSeq(Q& q) { return lastSeq(q, "penjualan", 14); }

template <class Q>
Result<int64_t> lastHoldSeq(Q& q) { return lastSeq(q, "hold", 6); }

bool isDupEntry(const Result<db::ExecResult>& r) { return !r && r.error().code == dberr::DupEntry; }

std::string poinTidakCukup(int64_t tersedia, int64_t ditukar) {
    return fmt::format("poin pelanggan tidak cukup: tersedia {}, ditukar {}", tersedia, ditukar);
}

// Tills take their numbers one after another instead of drawing the same number and racing for
// it (where a till that lost once could keep losing to fresh checkouts). Each run of a numbered
// document first locks one agreed row of its table: the one with the smallest id, which new
// documents never replace. That is a lock on one existing row only (no gap), so it serialises the
// drawing without making concurrent inserts deadlock. The row is looked up before the transaction
// begins, so that the transaction's snapshot starts only after the lock is granted (the greatest
// sequence it then reads includes every number committed before) and so that a document never
// holds one connection while waiting for a second. With an empty table there is nothing to lock;
// the primary key and a fresh run settle that first race.
struct Numbering {
    const char* anchor;  // smallest id
    const char* lock;    // lock that row
};
constexpr Numbering kSaleNumbering{"SELECT id FROM penjualan ORDER BY id ASC LIMIT 1",
                                   "SELECT id FROM penjualan WHERE id = ? FOR UPDATE"};
constexpr Numbering kHoldNumbering{"SELECT id FROM hold ORDER BY id ASC LIMIT 1",
                                   "SELECT id FROM hold WHERE id = ? FOR UPDATE"};

// Runs `body` in one transaction after the numbering lock; a deadlock, a lock-wait time-out or a
// number found taken (`numberTaken`, set by the body) runs the whole document again. `beforeLock`
// runs first in the same transaction: the work that needs no number (locking the rows the document
// changes), so that tills hold the numbering lock only for the writes that carry the number. It
// may only take locking reads: the transaction's snapshot must start after the numbering lock.
Result<void> runNumbered(db::Pool& pool, const Numbering& n, const std::function<Result<void>(db::Tx&)>& body,
                         const bool& numberTaken, const std::function<Result<void>(db::Tx&)>& beforeLock = {}) {
    const db::Retry policy{.attempts = kAttempts, .alsoRetry = [&](const Error&) { return numberTaken; }};
    return db::retry(policy, [&](db::Attempt& how) {
        std::optional<std::string> anchor;
        if (auto a = pool.queryRow(n.anchor); a && *a) anchor = (*a)->str(0);
        return db::runTransaction<void>(
            pool,
            [&](db::Tx& tx) -> Result<void> {
                if (beforeLock) KTRY(beforeLock(tx));
                if (anchor) KTRY(tx.queryRow(n.lock, {*anchor}));
                return body(tx);
            },
            &how);
    });
}

}  // namespace

Result<int64_t> nomorUrutPenjualanTerakhir(Store& s) { return lastSaleSeq(s.DB()); }

// ---------------------------------------------------------------------------------------------
// Checkout

namespace {

// The stored sale of a request key, whole (lines included) and with the figures the checkout stored;
// false when no sale carries the key. The page's own fields (the price level, the key) stay.
template <class Q>
Result<bool> storedSale(Q& q, const std::string& kunci, Transaction& t) {
    KTRY_SET(auto row,
             q.queryRow("SELECT p.id, p.no, DATE_FORMAT(p.waktu, '%Y-%m-%d %H:%i:%s') AS waktu, "
                        "DATE_FORMAT(p.tanggal, '%Y-%m-%d') AS tanggal, p.kasir, p.shift, p.pelanggan_id AS pelangganId, "
                        "COALESCE(p.pelanggan_nama, '') AS pelangganNama, p.metode, p.subtotal, p.diskon, "
                        "p.diskon AS pelangganDiskon, p.ppn, p.total AS totalAkhir, p.bayar, p.kembali, "
                        "p.cara_bayar AS caraBayar, COALESCE(DATE_FORMAT(p.jatuh_tempo, '%Y-%m-%d'), '') AS jatuhTempo, "
                        "(SELECT COALESCE(SUM(m.poin), 0) FROM mutasi_poin m WHERE m.pelanggan_id = p.pelanggan_id "
                        "AND m.ref_id = p.id AND m.masuk = 1) AS poinMasuk, "
                        "(SELECT COALESCE(SUM(m.poin), 0) FROM mutasi_poin m WHERE m.pelanggan_id = p.pelanggan_id "
                        "AND m.ref_id = p.id AND m.masuk = 0) AS poinKeluar "
                        "FROM penjualan p WHERE p.kunci_permintaan = ?",
                        {kunci}));
    if (!row) return false;
    KTRY(db::fromRow(*row, t));
    KTRY_SET(t.Items, q.template query<CartItem>("SELECT kode, nama, harga, qty, satuan, disc, total FROM penjualan_item "
                                                 "WHERE penjualan_id = ? ORDER BY id",
                                                 {t.ID}));
    return true;
}

// An error of the client library (2000-2999) rather than of the server: the server's answer never
// came, so what it did with the statement, a COMMIT included, is unknown.
bool answerLost(const Error& e) { return e.code >= 2000 && e.code < 3000; }

// A request key: printable ASCII without blanks, as long as its column allows.
constexpr size_t kKunciMaks = 64;
Result<void> periksaKunci(const std::string& k) {
    const bool ok = !k.empty() && k.size() <= kKunciMaks &&
                    std::all_of(k.begin(), k.end(), [](char c) { return c > ' ' && c < 0x7f; });
    if (!ok) return fail(fmt::format("kunci permintaan harus 1 sampai {} huruf/angka tanpa spasi", kKunciMaks));
    return {};
}

// The sale of a request key, looked up under the numbering lock: a checkout that holds it (one
// whose commit is under way) has ended, committed or not, before the answer is read.
Result<std::optional<Transaction>> saleOfKey(db::Pool& pool, const std::string& kunci, const Transaction& asked) {
    std::optional<std::string> anchor;
    KTRY_SET(auto a, pool.queryRow(kSaleNumbering.anchor));
    if (a) anchor = a->str(0);
    return db::inTransaction<std::optional<Transaction>>(
        pool,
        [&](db::Tx& tx) -> Result<std::optional<Transaction>> {
            if (anchor) KTRY(tx.queryRow(kSaleNumbering.lock, {*anchor}));
            Transaction t = asked;
            KTRY_SET(const bool stored, storedSale(tx, kunci, t));
            if (!stored) return std::nullopt;
            return t;
        },
        {.attempts = kAttempts});
}

// What the shop's data says a sale is priced with, read in the sale's transaction before the
// numbering lock. These are locking reads (shared: a change of a price, a promotion, the point rule
// or the tax rate waits for the sales under way, and they for it), so the transaction's snapshot
// still starts after the numbering lock; a registered customer's row is locked for writing, as the
// points it earns and spends are booked on it.
struct DataToko {
    std::map<std::string, double> hargaLevel;  // price at the sale's level, by product code as stored
    bool levelAda = false;                     // the sale's price level exists
    std::vector<Promosi> promosi;              // active now, oldest first
    double rupiahPerPoin = 0;                  // 0: no point rule (the rule's default applies)
    double ppnRate = 0.11;
    std::optional<PelangganHarga> pelanggan;   // the registered customer, when found
};

// One row of what a sale is priced with: its kind and what that kind carries.
struct BarisToko {
    std::string jenis;  // C customer, L its level, V the price level, H a level price, P a promotion,
                        // A the point rule, S the tax rate
    std::string kode;   // H, P: the product's code
    double a = 0;       // C: points held; L: discount %; H: price; P: value; A: rupiah per point
    double b = 0;       // L: points multiplier; P: minimum total
    std::string teks;   // P: type; S: the rate as stored
    std::string scope, dari, sampai;  // P
    int64_t urut = 0;   // order within the kind (a promotion's id)
    KEL_FIELDS(BarisToko, F("jenis", &BarisToko::jenis), F("kode", &BarisToko::kode), F("a", &BarisToko::a),
               F("b", &BarisToko::b), F("teks", &BarisToko::teks), F("scope", &BarisToko::scope),
               F("dari", &BarisToko::dari), F("sampai", &BarisToko::sampai), F("urut", &BarisToko::urut))
};

// One statement for all of it, one part per kind of row; the first part names the columns.
Result<DataToko> bacaDataToko(db::Tx& tx, const std::string& level, const std::vector<std::string>& kodes,
                              std::optional<int64_t> pelangganId, const std::string& now) {
    std::string sql =
        "(SELECT 'S' AS jenis, '' AS kode, 0 AS a, 0 AS b, v AS teks, '' AS scope, '' AS dari, '' AS sampai, 0 AS urut "
        "FROM settings WHERE k = 'ppn_rate' LOCK IN SHARE MODE)";
    db::Args args;
    auto bagian = [&](const char* jenis, const std::string& isi) {
        sql += fmt::format(" UNION ALL (SELECT '{}', {})", jenis, isi);
    };
    if (pelangganId) {
        bagian("C", "'', poin, 0, '', '', '', '', id FROM pelanggan WHERE id = ? FOR UPDATE");
        bagian("L", "'', diskon_persen, poin_multiplier, '', '', '', '', id FROM level_pelanggan "
                    "WHERE id = (SELECT level_id FROM pelanggan WHERE id = ?) LOCK IN SHARE MODE");
        args.insert(args.end(), {*pelangganId, *pelangganId});
    }
    if (!level.empty()) {
        bagian("V", "kode, 0, 0, '', '', '', '', id FROM level_harga WHERE kode = ? LOCK IN SHARE MODE");
        args.emplace_back(level);
        std::string in;
        for (const auto& k : kodes) {
            in += in.empty() ? "?" : ",?";
            args.emplace_back(k);
        }
        args.emplace_back(level);
        bagian("H", "h.produk_kode, h.harga, 0, '', '', '', '', h.id FROM harga_level h JOIN level_harga l "
                    "ON l.id = h.level_id WHERE h.produk_kode IN (" + in + ") AND l.kode = ? LOCK IN SHARE MODE");
    }
    bagian("P", "COALESCE(produk_kode, ''), nilai, min_total, tipe, scope, "
                "COALESCE(DATE_FORMAT(dari, '%Y-%m-%d %H:%i:%s'), ''), COALESCE(DATE_FORMAT(sampai, '%Y-%m-%d %H:%i:%s'), ''), "
                "id FROM promosi WHERE aktif <> 0 AND (dari IS NULL OR dari <= ?) AND (sampai IS NULL OR sampai >= ?) "
                "LOCK IN SHARE MODE");
    args.insert(args.end(), {now, now});
    bagian("A", "'', rupiah_per_poin, 0, '', '', '', '', id FROM aturan_poin ORDER BY id LIMIT 1 LOCK IN SHARE MODE");
    sql += " ORDER BY jenis, urut";
    KTRY_SET(auto rows, tx.query<BarisToko>(sql, args));

    DataToko d;
    std::optional<double> poin;
    for (const auto& r : rows) {
        if (r.jenis == "C") {
            poin = r.a;
        } else if (r.jenis == "L") {
            d.pelanggan = PelangganHarga{r.a, r.b, 0};
        } else if (r.jenis == "V") {
            d.levelAda = true;
        } else if (r.jenis == "H") {
            d.hargaLevel[r.kode] = r.a;
        } else if (r.jenis == "P") {
            Promosi p;
            p.ID = r.urut;
            p.ProdukKode = r.kode;
            p.Nilai = r.a;
            p.MinTotal = r.b;
            p.Tipe = r.teks;
            p.Scope = r.scope;
            p.Dari = r.dari;
            p.Sampai = r.sampai;
            p.Aktif = 1;
            d.promosi.push_back(std::move(p));
        } else if (r.jenis == "A") {
            d.rupiahPerPoin = r.a;
        } else if (r.jenis == "S" && !r.teks.empty()) {
            // As the session reads it for the page: the text's leading number, 0.11 when empty.
            d.ppnRate = parseLeadingNumber(r.teks).value_or(0.11);
        }
    }
    // A customer without a level earns and pays as one: no discount, multiplier 1.
    if (poin) {
        if (!d.pelanggan) d.pelanggan = PelangganHarga{0, 1, 0};
        d.pelanggan->poin = *poin;
    } else {
        d.pelanggan.reset();
    }
    return d;
}

// Two amounts are the same rupiah when they differ by less than half of one (the page may send an
// amount as a double a hair beside its whole value); anything else, NaN included, differs.
bool samaRupiah(double a, double b) { return std::fabs(a - b) < 0.5; }

std::string tidakCocok(const std::string& apa, double kasir, double toko, const char* menurut) {
    return fmt::format("{} tidak cocok: {} di kasir, {} {} — muat ulang kasir", apa, fmtRupiah(kasir), fmtRupiah(toko),
                       menurut);
}

}  // namespace

Result<void> PayAndPrint(Store& s, Transaction& t) {
    KTRY(periksaKeranjangBayar(t));
    if (t.KunciPermintaan && t.KunciPermintaan->empty()) t.KunciPermintaan.reset();  // an empty key is none
    if (t.KunciPermintaan) KTRY(periksaKunci(*t.KunciPermintaan));
    auto& pool = s.DB();
    const TimePoint now = clock::now();
    const std::string hari = fmtDateCompact(now);
    auto setNumber = [&](int64_t lastSeq) { t.ID = t.No = formatSaleNo(hari, lastSeq + 1); };

    // Number and time. The number is drawn under the numbering lock in the transaction below;
    // a sale refused before it still carries the number it would have had, read then. A failed
    // read counts as "no sale yet".
    t.ID.clear();
    t.No.clear();
    struct NomorBilaDitolak {
        Transaction& t;
        std::function<void()> tarik;
        ~NomorBilaDitolak() {
            if (t.No.empty()) tarik();
        }
    } nomorBilaDitolak{t, [&] {
                           auto seq = lastSaleSeq(pool);
                           setNumber(std::max(seq ? *seq : 0, s.nomorPenjualanTerakhir()));
                       }};
    t.Waktu = fmtDateTime(now);
    t.Tanggal = fmtDate(now);

    // Payment terms, as far as they need no amounts; the amounts are the shop's and are only
    // known inside the transaction.
    std::string cara = upperASCII(trim(t.CaraBayar));
    if (cara.empty()) cara = "TUNAI";
    if (!kCaraBayar.has(cara)) return fail("cara bayar harus TUNAI atau KREDIT");
    const bool terdaftar = t.PelangganID && *t.PelangganID > 0;
    if (t.PoinKeluar > 0 && !terdaftar) return fail(poinTidakCukup(0, std::llround(t.PoinKeluar)));
    if (t.PoinKeluar != std::floor(t.PoinKeluar)) return fail("poin ditukar harus bilangan bulat");
    if (cara == "KREDIT") {
        if (!terdaftar) return fail("penjualan kredit wajib pilih pelanggan terdaftar");
        if (!isDateYMD(t.JatuhTempo)) return fail("penjualan kredit wajib punya jatuh tempo (YYYY-MM-DD)");
        if (t.JatuhTempo < t.Tanggal)
            return fail(fmt::format("jatuh tempo {} sebelum tanggal penjualan {}", t.JatuhTempo, t.Tanggal));
    }
    t.CaraBayar = cara;
    if (!t.JatuhTempo.empty() && !isDateYMD(t.JatuhTempo)) return fail("jatuh tempo harus tanggal YYYY-MM-DD yang sah");

    // A registered customer without a name on the cart gets the stored name.
    if (terdaftar && trim(t.PelangganNama).empty()) {
        if (auto row = pool.queryRow("SELECT nama FROM pelanggan WHERE id = ?", {*t.PelangganID}); row && *row)
            t.PelangganNama = (*row)->str(0);
    }
    const std::optional<int64_t> pelangganId = terdaftar ? t.PelangganID : std::nullopt;
    const std::optional<std::string> jatuhTempo =
        t.JatuhTempo.empty() ? std::nullopt : std::optional<std::string>(t.JatuhTempo);

    std::vector<std::string> kodes;
    kodes.reserve(t.Items.size());
    for (const auto& it : t.Items) kodes.push_back(it.Kode);
    std::vector<std::string> kodeSekali;
    for (const auto& k : kodes)
        if (std::find(kodeSekali.begin(), kodeSekali.end(), k) == kodeSekali.end()) kodeSekali.push_back(k);

    // The products of the lines are locked, in code order like every stock-moving document,
    // before the numbering lock (another till can draw its number meanwhile); with them the shop's prices, promotions, point rule, tax rate and the customer
    // are read, and the sale is worked out from those: the page's figures must agree with it, and
    // what is stored is the checkout's own. Then the openings of the ledger's summary, the longest
    // read of the sale and one that needs no number. (Its shared locks on the ledger can make
    // another till's first row of a product never moved before wait; should the two then wait on
    // each other, the server stops one and that sale runs again.)
    std::vector<LockedProduct> locked;
    std::vector<double> hargaBeli;
    PembukaMutasi pembuka;
    const Transaction asked = t;
    double dibayar = 0, poinNilai = 0;
    auto lockLines = [&](db::Tx& tx) -> Result<void> {
        t = asked;
        KTRY_SET(locked, lockProducts(tx, kodes));
        std::vector<LockedProduct> produk;  // each line's product
        for (const auto& it : t.Items) {
            auto p = std::find_if(locked.begin(), locked.end(), [&](const LockedProduct& x) { return x.kode == it.Kode; });
            if (p != locked.end()) {
                produk.push_back(*p);
                continue;
            }
            // A code not found as written (other letter case, or no such product): the server's
            // collation decides. Products are never deleted, only switched off, so a code that
            // names none comes from a tampered or outdated cart.
            KTRY_SET(auto row, tx.queryRow("SELECT kode, stok, COALESCE(harga_beli, 0) AS hargaBeli, harga_jual AS hargaJual, "
                                           "nama FROM produk WHERE kode = ? FOR UPDATE",
                                           {it.Kode}));
            if (!row) return fail(fmt::format("produk {} tidak ada di data produk — hapus dari keranjang", kel::quoted(it.Kode)));
            KTRY_SET(auto found, db::fromRow<LockedProduct>(*row));
            produk.push_back(std::move(found));
        }
        std::vector<std::string> tersimpan;
        for (const auto& p : produk) tersimpan.push_back(p.kode);
        KTRY_SET(const DataToko data, bacaDataToko(tx, trim(t.LevelHarga), tersimpan, pelangganId, t.Waktu));
        if (!trim(t.LevelHarga).empty() && !data.levelAda)
            return fail(fmt::format("level harga {} tidak ada — muat ulang kasir", kel::quoted(trim(t.LevelHarga))));
        if (pelangganId && !data.pelanggan) return fail("pelanggan tidak ditemukan — muat ulang kasir");

        // Each line at the product's price for the sale's level (its own price where the level has
        // none), with the cashier's discount as typed, which may not exceed the line.
        std::vector<BarisHarga> baris;
        for (size_t i = 0; i < t.Items.size(); ++i) {
            const CartItem& it = t.Items[i];
            const LockedProduct& p = produk[i];
            auto lv = data.hargaLevel.find(p.kode);
            const double harga = lv != data.hargaLevel.end() ? lv->second : p.hargaJual;
            if (!samaRupiah(it.Harga, harga))
                return fail(fmt::format("harga {} berubah: {} di kasir, {} di data produk — muat ulang kasir", p.nama,
                                        fmtRupiah(it.Harga), fmtRupiah(harga)));
            const double nilai = roundRp(harga * static_cast<double>(it.Qty));
            if (roundRp(it.Disc) > nilai)
                return fail(fmt::format("diskon {} {} melebihi nilai barisnya {}", p.nama, fmtRupiah(it.Disc),
                                        fmtRupiah(nilai)));
            baris.push_back({p.kode, harga, it.Qty, it.Disc});
        }
        const HasilHarga h =
            hitungHarga(baris, data.promosi, data.pelanggan, data.ppnRate, data.rupiahPerPoin, t.PoinKeluar, t.Waktu);
        for (size_t i = 0; i < t.Items.size(); ++i)
            if (!samaRupiah(t.Items[i].Total, h.baris[i].total))
                return fail(tidakCocok("total baris " + produk[i].nama, t.Items[i].Total, h.baris[i].total,
                                       "menurut harga dan diskon"));
        const std::pair<const char*, std::pair<double, double>> jumlah[] = {
            {"subtotal", {t.Subtotal, h.subtotal}}, {"diskon", {t.Diskon, h.diskon}},
            {"PPN", {t.PPN, h.ppn}},                 {"total akhir", {t.TotalAkhir, h.totalAkhir}}};
        for (const auto& [apa, v] : jumlah)
            if (!samaRupiah(v.first, v.second)) return fail(tidakCocok(apa, v.first, v.second, "menurut data toko"));
        if (t.PoinMasuk != h.poinMasuk)
            return fail(fmt::format("poin diperoleh tidak cocok: {} di kasir, {} menurut aturan poin — muat ulang kasir",
                                    fmtAngka(0, t.PoinMasuk), fmtAngka(0, h.poinMasuk)));
        if (t.PoinKeluar != h.poinKeluar) {
            const double saldo = data.pelanggan ? data.pelanggan->poin : 0;
            if (t.PoinKeluar > saldo) return fail(poinTidakCukup(std::llround(saldo), std::llround(t.PoinKeluar)));
            return fail(fmt::format("poin ditukar melebihi tagihan: paling banyak {} poin",
                                    fmtAngka(0, std::ceil(h.totalAkhir / kRupiahPerPoinDitukar))));
        }

        // The sale holds the shop's figures from here on.
        for (size_t i = 0; i < t.Items.size(); ++i) {
            t.Items[i].Harga = baris[i].harga;
            t.Items[i].Disc = h.baris[i].disc;
            t.Items[i].Total = h.baris[i].total;
        }
        t.Subtotal = h.subtotal;
        t.Diskon = t.PelangganDisk = h.diskon;
        t.PPN = h.ppn;
        t.TotalAkhir = h.totalAkhir;
        t.PoinMasuk = h.poinMasuk;
        t.PoinKeluar = h.poinKeluar;

        // What is paid. Points redeemed pay Rp 100 each of the total; cash and the down payment
        // are checked against what they leave.
        poinNilai = std::min(kRupiahPerPoinDitukar * h.poinKeluar, h.totalAkhir);
        if (cara == "TUNAI") {
            if (t.Bayar < h.tagihan)
                return fail(fmt::format("uang kurang: bayar {}, total {}", fmtRupiah(t.Bayar), fmtRupiah(h.tagihan)));
            t.Kembali = t.Bayar - h.tagihan;
            // Change of more than a million and more than the whole bill is a number typed or scanned
            // into the amount field, not money handed over.
            if (t.Kembali > kKembalianWajar && t.Kembali > h.tagihan)
                return fail(fmt::format("uang diterima tidak wajar: {} untuk tagihan {}", fmtRupiah(t.Bayar),
                                        fmtRupiah(h.tagihan)));
            dibayar = h.totalAkhir;
        } else {
            if (t.Bayar < 0 || t.Bayar > h.tagihan) return fail("DP harus antara 0 dan total belanja");
            t.Kembali = 0;
            dibayar = t.Bayar + poinNilai;
        }

        KTRY_SET(pembuka, bacaPembukaMutasi(tx, kodeSekali, t.Tanggal));
        hargaBeli.clear();
        for (const auto& p : produk) hargaBeli.push_back(p.hargaBeli);
        return {};
    };

    bool numberTaken = false;
    int64_t nomorDipakai = 0;
    auto run = [&](db::Tx& tx) -> Result<void> {
        numberTaken = false;
        nomorDipakai = 0;
        // A retry of a sale already stored: under the numbering lock no other till can be storing
        // the same key now (and the unique index settles the first sales of an empty table).
        if (t.KunciPermintaan) {
            KTRY_SET(const bool stored, storedSale(tx, *t.KunciPermintaan, t));
            if (stored) return {};
        }
        // The number is drawn again under the numbering lock (runNumbered); a clash can then only
        // come from the first sales of an empty table, and is answered by running the sale again.
        KTRY_SET(int64_t seq, lastSaleSeq(tx));
        // Never below a number this PC has issued before (a restored backup lacks the latest ones).
        seq = std::max(seq, s.nomorPenjualanTerakhir());
        setNumber(seq);
        nomorDipakai = seq + 1;

        // The sale.
        auto ins = tx.exec(
            "INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, pelanggan_id, pelanggan_nama, metode, "
            "subtotal, diskon, ppn, total, bayar, kembali, status, cara_bayar, jatuh_tempo, dibayar, kunci_permintaan) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'SELESAI',?,?,?,?)",
            {t.ID, t.No, t.Waktu, t.Tanggal, t.Kasir, t.Shift, pelangganId, t.PelangganNama, t.Metode, t.Subtotal,
             t.Diskon, t.PPN, t.TotalAkhir, t.Bayar, t.Kembali, t.CaraBayar, jatuhTempo, dibayar, t.KunciPermintaan});
        if (!ins) {
            numberTaken = isDupEntry(ins);
            return fail(ins.error());
        }

        // Down payment of a credit sale, and the points redeemed as a payment of their own, so the
        // instalments add up to what the sale records as paid.
        auto bayarPiutang = [&](double jumlah, const std::string& metode, const std::string& catatan) {
            return tx.exec("INSERT INTO pembayaran_piutang (penjualan_id, waktu, tanggal, jumlah, metode, catatan, "
                           "created_at) VALUES (?,?,?,?,?,?,?)",
                           {t.ID, t.Waktu, t.Tanggal, jumlah, metode, catatan, t.Waktu});
        };
        if (t.CaraBayar == "KREDIT" && t.Bayar > 0) KTRY(bayarPiutang(t.Bayar, t.Metode, "DP penjualan " + t.No));
        if (t.CaraBayar == "KREDIT" && poinNilai > 0)
            KTRY(bayarPiutang(poinNilai, "POIN", fmt::format("Tukar {} poin", std::llround(t.PoinKeluar))));

        // Lines in cart order with their purchase prices, then their stock changes: one
        // statement each for all lines.
        std::string sql = "INSERT INTO penjualan_item (penjualan_id, kode, nama, satuan, harga, qty, disc, total, "
                          "harga_beli) VALUES ";
        db::Args args;
        std::vector<StockChange> changes;
        for (size_t i = 0; i < t.Items.size(); ++i) {
            const auto& it = t.Items[i];
            sql += i ? ",(?,?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?,?)";
            args.insert(args.end(), {t.ID, it.Kode, it.Nama, it.Satuan, it.Harga, static_cast<double>(it.Qty), it.Disc,
                                     it.Total, hargaBeli[i]});
            changes.push_back(StockChange{.kode = it.Kode,
                                          .delta = -static_cast<double>(it.Qty),
                                          .waktu = t.Waktu,
                                          .tanggal = t.Tanggal,
                                          .refType = "PENJUALAN",
                                          .refId = t.ID,
                                          .catatan = "Penjualan " + t.No});
        }
        KTRY(tx.exec(sql, args));
        KTRY(applyLockedStockChanges(tx, changes, locked, &pembuka));

        PenjualanRekap rekap{t.Tanggal, t.Kasir, t.Metode, pelangganId, t.TotalAkhir, t.Bayar, t.Kembali, {}};
        rekap.ppn = t.PPN;
        for (size_t i = 0; i < t.Items.size(); ++i)
            rekap.baris.push_back({t.Items[i].Kode, t.Items[i].Nama, static_cast<double>(t.Items[i].Qty), t.Items[i].Total,
                                   hargaBeli[i]});
        KTRY(catatPenjualan(tx, rekap));

        // Points of a registered customer, on its row locked above (the balance the points
        // redeemed were checked against).
        if (pelangganId) {
            if (t.PoinMasuk > 0) {
                KTRY(tx.exec("UPDATE pelanggan SET poin = poin + ? WHERE id = ?", {t.PoinMasuk, *pelangganId}));
                KTRY(tx.exec("INSERT INTO mutasi_poin (pelanggan_id, masuk, poin, ref_id, created_at) "
                             "VALUES (?,1,?,?,?)",
                             {*pelangganId, t.PoinMasuk, t.ID, t.Waktu}));
            }
            if (t.PoinKeluar > 0) {
                KTRY(tx.exec("UPDATE pelanggan SET poin = poin - ? WHERE id = ?", {t.PoinKeluar, *pelangganId}));
                KTRY(tx.exec("INSERT INTO mutasi_poin (pelanggan_id, masuk, poin, ref_id, created_at) "
                             "VALUES (?,0,?,?,?)",
                             {*pelangganId, t.PoinKeluar, t.ID, t.Waktu}));
            }
        }

        // The sale's outbox row commits with the sale, so no committed sale is ever missing from it.
        KTRY(antrekanSinkronTx(tx, buildSyncTrx(t, hargaBeli)));
        return {};
    };
    auto r = runNumbered(pool, kSaleNumbering, run, numberTaken, lockLines);
    if (r) (void)s.catatNomorPenjualan(nomorDipakai);
    if (r || !t.KunciPermintaan || !answerLost(r.error())) return r;
    // The connection died, perhaps during the commit: the sale may be stored although no answer
    // came. The key, looked up on a fresh connection, tells; when even that finds no answer, the
    // outcome is unknown and the page asks again by the key (HasilPembayaran).
    auto found = saleOfKey(pool, *t.KunciPermintaan, asked);
    if (!found) return fail(kHasilBelumPasti);
    if (!*found) return fail(wrap("penjualan tidak tersimpan", r.error()));
    t = std::move(**found);
    return {};
}

Result<std::optional<Transaction>> HasilPembayaran(Store& s, const std::string& kunci) {
    KTRY(periksaKunci(kunci));
    Transaction t;
    t.KunciPermintaan = kunci;
    return saleOfKey(s.DB(), kunci, t);
}

// ---------------------------------------------------------------------------------------------
// Held carts

Result<std::string> HoldTransaction(Store& s, const Transaction& in) {
    KTRY(periksaIsiKeranjang(in));
    std::string no;
    bool numberTaken = false;
    auto run = [&](db::Tx& tx) -> Result<void> {
        numberTaken = false;
        KTRY_SET(int64_t seq, lastHoldSeq(tx));
        no = formatHoldNo(seq + 1);
        const TimePoint now = clock::now();
        Transaction p = in;
        p.ID = no;
        p.Waktu = fmtDateTime(now);
        p.Tanggal = fmtDate(now);
        std::string payload;
        try {
            payload = toJSON(p).dump();
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        auto ins = tx.exec("INSERT INTO hold (id, waktu, kasir, shift, payload) VALUES (?,?,?,?,?)",
                           {no, p.Waktu, p.Kasir, p.Shift, payload});
        if (!ins) {
            numberTaken = isDupEntry(ins);
            return fail(ins.error());
        }
        return {};
    };
    KTRY(runNumbered(s.DB(), kHoldNumbering, run, numberTaken));
    return no;
}

Result<std::vector<Transaction>> HeldTransactions(Store& s) {
    struct Parkir {
        std::string id, payload;
        KEL_FIELDS(Parkir, F("id", &Parkir::id), F("payload", &Parkir::payload))
    };
    KTRY_SET(auto rows, s.DB().query<Parkir>("SELECT id, payload FROM hold ORDER BY waktu ASC, id ASC"));
    std::vector<Transaction> out;
    out.reserve(rows.size());
    for (auto& r : rows) {
        json j;
        try {
            j = json::parse(r.payload);
        } catch (const std::exception&) {
            continue;  // an unreadable cart is left out, not an error
        }
        auto t = decodeJSON<Transaction>(j);
        if (!t) continue;
        t->ID = std::move(r.id);
        out.push_back(std::move(*t));
    }
    return out;
}

Result<std::optional<Transaction>> ResumeTransaction(Store& s, const std::string& id) {
    auto run = [&](db::Tx& tx) -> Result<std::optional<Transaction>> {
        KTRY_SET(auto row, tx.queryRow("SELECT payload FROM hold WHERE id = ? FOR UPDATE", {id}));
        if (!row) return std::nullopt;  // already taken by another till
        // The cart is read before it is removed, so a payload that cannot be read stays parked
        // instead of being deleted and lost.
        Transaction t;
        try {
            auto dec = decodeJSON<Transaction>(json::parse(row->str(0)));
            if (!dec) return fail(dec.error());
            t = std::move(*dec);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        KTRY(tx.exec("DELETE FROM hold WHERE id = ?", {id}));
        t.ID = id;
        return t;
    };
    return db::inTransaction<std::optional<Transaction>>(s.DB(), run, {.attempts = kAttempts});
}

// ---------------------------------------------------------------------------------------------
// Sales history and receivables

namespace {

// The common column list of the sales lists, over the chosen sales `p` (a derived table holding
// at most the rows that will be shown, so the lines are counted only for those).
constexpr const char* kSalesSelect =
    "SELECT p.id, p.no, p.waktu, p.kasir, p.shift, p.metode, p.total, p.bayar, p.kembali, p.status, "
    "COALESCE(p.pelanggan_nama,'') AS pelangganNama, COALESCE(p.cara_bayar,'TUNAI') AS caraBayar, "
    "COALESCE(DATE_FORMAT(p.jatuh_tempo,'%Y-%m-%d'),'') AS jatuhTempo, COALESCE(p.dibayar,0) AS dibayar, "
    "COUNT(i.id) AS itemCount, COALESCE(SUM(i.qty), 0) AS qty FROM ";
constexpr const char* kSalesGroup =
    " p LEFT JOIN penjualan_item i ON i.penjualan_id = p.id "
    "GROUP BY p.id, p.no, p.waktu, p.kasir, p.shift, p.metode, p.total, p.bayar, p.kembali, p.status, "
    "p.pelanggan_nama, p.cara_bayar, p.jatuh_tempo, p.dibayar "
    "ORDER BY p.waktu DESC, p.id DESC";

}  // namespace

// The outstanding amount of each sale read, never below 0.
static std::vector<SaleRow> withSisa(std::vector<SaleRow> rows) {
    for (auto& x : rows) x.Sisa = std::max(0.0, x.Total - x.Dibayar);
    return rows;
}

Result<std::vector<SaleRow>> ListPenjualan(Store& s, const std::string& tanggal) {
    std::string sql = kSalesSelect;
    db::Args args;
    if (tanggal.empty()) {
        sql += "(SELECT * FROM penjualan ORDER BY waktu DESC, id DESC LIMIT 500)";
    } else {
        sql += "(SELECT * FROM penjualan WHERE tanggal = ? ORDER BY waktu DESC, id DESC LIMIT 500)";
        args.emplace_back(tanggal);
    }
    sql += kSalesGroup;
    KTRY_SET(auto rows, s.DB().query<SaleRow>(sql, args));
    return withSisa(std::move(rows));
}

Result<std::vector<SaleRow>> RecentSales(Store& s, int count) {
    std::string sql = kSalesSelect;
    sql += "(SELECT * FROM penjualan ORDER BY waktu DESC, id DESC LIMIT ?)";
    sql += kSalesGroup;
    KTRY_SET(auto rows, s.DB().query<SaleRow>(sql, {count <= 0 ? 8 : count}));
    return withSisa(std::move(rows));
}

Result<std::optional<SaleDetail>> GetSaleDetail(Store& s, const std::string& id) {
    auto& pool = s.DB();
    KTRY_SET(auto h, pool.queryRow<SaleDetail>(
                         "SELECT id, no, waktu, tanggal, kasir, shift, metode, total, bayar, kembali, status, subtotal, "
                         "diskon, ppn, COALESCE(pelanggan_nama,'Umum') AS pelangganNama, "
                         "COALESCE(cara_bayar,'TUNAI') AS caraBayar, "
                         "COALESCE(DATE_FORMAT(jatuh_tempo,'%Y-%m-%d'),'') AS jatuhTempo, COALESCE(dibayar,0) AS dibayar "
                         "FROM penjualan WHERE id = ?",
                         {id}));
    if (!h) return std::nullopt;
    SaleDetail d = std::move(*h);
    d.Sisa = std::max(0.0, d.Total - d.Dibayar);
    KTRY_SET(d.Items, pool.query<SaleItem>("SELECT kode, nama, satuan, harga, qty, disc, total FROM penjualan_item "
                                           "WHERE penjualan_id = ? ORDER BY nama, id",
                                           {id}));
    KTRY_SET(d.Riwayat, pool.query<PembayaranPiutang>("SELECT id, waktu, tanggal, jumlah, COALESCE(metode,'TUNAI') AS metode, "
                                                      "COALESCE(catatan,'') AS catatan FROM pembayaran_piutang "
                                                      "WHERE penjualan_id = ? ORDER BY waktu, id",
                                                      {id}));
    return d;
}

Result<double> BayarPiutang(Store& s, const std::string& id, double jumlah, const std::string& metode,
                            const std::string& catatan) {
    if (!(jumlah > 0)) return fail("nominal pembayaran harus lebih dari 0");
    std::string m = upperASCII(trim(metode));
    if (m.empty()) m = "TUNAI";
    auto run = [&](db::Tx& tx) -> Result<double> {
        KTRY_SET(auto row, tx.queryRow<SaleRow>("SELECT cara_bayar AS caraBayar, total, dibayar FROM penjualan WHERE id = ? "
                                                "FOR UPDATE",
                                                {id}));
        if (!row) return fail("penjualan tidak ditemukan");
        if (row->CaraBayar != "KREDIT") return fail("hanya penjualan kredit yang bisa dicicil");
        const double total = row->Total, lama = row->Dibayar;
        const double sisa = total - lama;
        if (sisa <= 0) return fail("piutang sudah lunas");
        if (jumlah > sisa) return fail(fmt::format("nominal melebihi sisa piutang {}", fmtRupiah(sisa)));
        const TimePoint now = clock::now();
        const std::string waktu = fmtDateTime(now);
        KTRY(tx.exec("INSERT INTO pembayaran_piutang (penjualan_id, waktu, tanggal, jumlah, metode, catatan, created_at) "
                     "VALUES (?,?,?,?,?,?,?)",
                     {id, waktu, fmtDate(now), jumlah, m, catatan, waktu}));
        const double baru = lama + jumlah;
        KTRY(tx.exec("UPDATE penjualan SET dibayar = ? WHERE id = ?", {baru, id}));
        return std::max(0.0, total - baru);
    };
    return db::inTransaction<double>(s.DB(), run, {.attempts = kAttempts});
}

}  // namespace kel
