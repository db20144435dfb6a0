/*
 * Turns a finished sale into its sync record and keeps the sync_outbox table. queueRow serialises
 * a record and inserts it through either a transaction or the pool. The sync client's calls read
 * rows and stamp them by id, and the remaining calls count, prune or list stock. The stamping
 * functions build their IN list from placeholders, so the argument vector holds the shared value
 * first and then the ids in order.
 */
#include "store/outbox.hpp"

#include <ctime>

#include "common/clock.hpp"

namespace kel {

namespace {

// "?,?,?" for n values.
std::string placeholders(size_t n) {
    std::string s;
    // For n = 3 this yields "?,?,?". For n = 0 it yields an empty string, and the callers return
    // before that would give IN ().
    for (size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
    return s;
}

// At most `max` characters of UTF-8 text, never cutting a character in half.
std::string cutChars(const std::string& s, size_t max) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, and every other byte starts one. For
        // "aé" with max 1, the start byte of é is reached with chars already at 1, so only "a" is
        // kept.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == max) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

}  // namespace

SyncTrx buildSyncTrx(const Transaction& t, const std::vector<double>& hargaBeli) {
    SyncTrx s;
    s.No = t.No;
    s.Waktu = t.Waktu;
    s.Tanggal = t.Tanggal;
    s.Kasir = t.Kasir;
    s.Shift = t.Shift;
    s.PelangganNama = t.PelangganNama;
    s.Metode = t.Metode;
    s.CaraBayar = t.CaraBayar.empty() ? "TUNAI" : t.CaraBayar;
    s.JatuhTempo = t.JatuhTempo;
    s.Subtotal = t.Subtotal;
    s.Diskon = t.Diskon;
    s.PPN = t.PPN;
    s.Total = t.TotalAkhir;
    s.Bayar = t.Bayar;
    s.Dibayar = t.Bayar;
    s.Items.reserve(t.Items.size());
    for (size_t i = 0; i < t.Items.size(); ++i) {
        const auto& it = t.Items[i];
        // When hargaBeli is shorter than the list of lines, the lines past its end get 0. Qty is
        // widened to double.
        s.Items.push_back(syncItem{{it.Kode, it.Nama, it.Satuan, it.Harga, static_cast<double>(it.Qty), it.Disc, it.Total},
                                   i < hargaBeli.size() ? hargaBeli[i] : 0.0});
    }
    return s;
}

namespace {

// One queued row, written through a transaction or the pool.
template <class Q>
Result<void> queueRow(Q& q, const SyncTrx& trx) {
    std::string payload;
    try {
        // A serialisation failure becomes an error result instead of an exception escaping the
        // caller's transaction.
        payload = toJSON(trx).dump();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    KTRY(q.exec("INSERT INTO sync_outbox (trx_id, no, payload, dibuat) VALUES (?,?,?,?)",
                {trx.No, trx.No, payload, fmtDateTime(clock::now())}));
    return {};
}

}  // namespace

Result<void> antrekanSinkronTx(db::Tx& tx, const SyncTrx& trx) { return queueRow(tx, trx); }

Result<void> AntrekanSinkron(Store& s, const SyncTrx& trx) { return queueRow(s.DB(), trx); }

Result<std::vector<OutboxRow>> AmbilAntrean(Store& s, int limit) {
    return s.DB().query<OutboxRow>("SELECT id, trx_id AS trxId, payload, percobaan FROM sync_outbox "
                                   "WHERE terkirim IS NULL ORDER BY id ASC LIMIT ?",
                                   {limit <= 0 ? 200 : limit});
}

Result<int64_t> JumlahAntrean(Store& s) {
    KTRY_SET(auto row, s.DB().queryRow("SELECT COUNT(*) FROM sync_outbox WHERE terkirim IS NULL"));
    return row ? row->i64(0) : 0;
}

Result<void> BuangAntrean(Store& s, int64_t id) {
    KTRY(s.DB().exec("DELETE FROM sync_outbox WHERE id = ?", {id}));
    return {};
}

Result<void> TandaiTerkirim(Store& s, const std::vector<int64_t>& ids) {
    if (ids.empty()) return {};
    db::Args args{fmtDateTime(clock::now())};
    for (auto id : ids) args.emplace_back(id);
    // The sent time is the first argument, matching the first placeholder, and the ids follow in
    // list order.
    KTRY(s.DB().exec("UPDATE sync_outbox SET terkirim = ?, pesan = '' WHERE id IN (" + placeholders(ids.size()) + ")",
                     args));
    return {};
}

Result<void> TandaiGagal(Store& s, const std::vector<int64_t>& ids, const std::string& pesan) {
    if (ids.empty()) return {};
    db::Args args{cutChars(pesan, 255)};
    for (auto id : ids) args.emplace_back(id);
    KTRY(s.DB().exec(
        "UPDATE sync_outbox SET percobaan = percobaan + 1, pesan = ? WHERE id IN (" + placeholders(ids.size()) + ")",
        args));
    return {};
}

Result<OutboxStats> StatistikOutbox(Store& s) {
    auto& db = s.DB();
    OutboxStats st;
    KTRY_SET(st.Pending, JumlahAntrean(s));
    KTRY_SET(auto sent, db.queryRow("SELECT COUNT(*) FROM sync_outbox WHERE terkirim IS NOT NULL"));
    st.Terkirim = sent ? sent->i64(0) : 0;
    KTRY_SET(auto last, db.queryRow("SELECT COALESCE(DATE_FORMAT(MAX(terkirim), '%Y-%m-%d %H:%i:%s'), "
                                    "'1970-01-01 00:00:00') FROM sync_outbox WHERE terkirim IS NOT NULL"));
    st.TerakhirKirim = last ? last->str(0) : "1970-01-01 00:00:00";
    KTRY_SET(auto lastErr, db.queryRow("SELECT COALESCE(MAX(pesan), '') FROM sync_outbox "
                                       "WHERE terkirim IS NULL AND pesan <> ''"));
    // MAX picks the greatest text, not the newest failure.
    st.ErrorTerakhir = lastErr ? lastErr->str(0) : "";
    // The failed count is informative only: a failing query leaves it 0.
    if (auto failed = db.queryRow("SELECT COUNT(*) FROM sync_outbox WHERE terkirim IS NULL AND percobaan > 0");
        failed && *failed) {
        st.Gagal = (*failed)->i64(0);
    }
    return st;
}

Result<void> BersihkanOutbox(Store& s) {
    std::tm tm = localTm(clock::now());
    // Thirty days back may fall below day 1. mktime normalises it into the previous month, and
    // tm_isdst = -1 lets mktime decide daylight saving for that date.
    tm.tm_mday -= 30;
    tm.tm_isdst = -1;
    const std::time_t cut = std::mktime(&tm);
    KTRY(s.DB().exec("DELETE FROM sync_outbox WHERE terkirim IS NOT NULL AND terkirim < ?",
                     {fmtDateTime(std::chrono::system_clock::from_time_t(cut))}));
    return {};
}

Result<std::vector<syncStokItem>> SnapshotStok(Store& s, int limit) {
    // A NULL harga_beli is sent as 0.
    return s.DB().query<syncStokItem>("SELECT kode, nama, satuan, stok, COALESCE(harga_beli,0) AS hargaBeli FROM produk "
                                      "WHERE aktif = 1 ORDER BY kode LIMIT ?",
                                      {limit <= 0 ? 2000 : limit});
}

}  // namespace kel
