/*
 * Sends, over one RawConn, the SQL text of each measured operation, with every value spliced in
 * through the connection's literal quoting. Each function returns the number of rows that came
 * back, or for a checkout the new sale number. checkout is the only writer: a retried transaction
 * that takes row locks in a fixed order and derives the sale number from the greatest running
 * number. It then writes the sale, its lines, stock balances, ledger rows, ledger and sales
 * summaries and an outbox row before committing. The search, price and report functions only read,
 * and several share the period filter built by periode.
 */
#include "floor.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <thread>
#include <tuple>

namespace kelbench::floor {

namespace {

// Errors after which the program runs the whole checkout again.
bool retryable(unsigned code) { return code == 1062 || code == 1213 || code == 1205; }

// Counts the first try too, so a checkout gives up on the twelfth failure even when the error is
// retryable.
constexpr int kAttempts = 12;
// The greatest running number in use, compared as a number: the plain statement over every id, and
// the program's read of the same number through the indexed column `urut` (added on opening).
constexpr const char* kNumberingPlain = "SELECT COALESCE(MAX(CAST(SUBSTRING(id, 14) AS UNSIGNED)), 0) FROM penjualan";
// Takes the larger of the indexed urut maximum and the parsed maximum over rows whose urut is
// still NULL, so rows written without urut still count. SUBSTRING from position 14 skips the
// 13-character prefix of an id such as TRX-20261215-0043, leaving 0043, which is read as 43. The
// count does not restart at a new date.
constexpr const char* kNumbering =
    "SELECT GREATEST((SELECT COALESCE(MAX(urut), 0) FROM penjualan), (SELECT COALESCE(MAX(CAST(SUBSTRING(id, 14) AS "
    "UNSIGNED)), 0) FROM penjualan WHERE urut IS NULL))";

// Numbers for SQL and JSON text in fmt's shortest form, so 15000.0 prints as 15000 and 0.5 as 0.5.
std::string n(double v) { return fmt::format("{}", v); }

// Period filter as the report queries build it: status first, then the bounds that are given.
std::string periode(RawConn& c, const std::string& prefix, const std::string& dari, const std::string& sampai) {
    // Only finished sales (status SELESAI) count. An empty dari or sampai leaves that side of the
    // range open, so with both empty only the status test remains. The prefix goes before each
    // column so that joined queries can pass p. for the penjualan alias.
    std::string f = fmt::format("WHERE {}status = 'SELESAI'", prefix);
    if (!dari.empty()) f += fmt::format(" AND {}tanggal >= {}", prefix, c.lit(dari));
    if (!sampai.empty()) f += fmt::format(" AND {}tanggal <= {}", prefix, c.lit(sampai));
    return f;
}

// Quotes a text for the outbox JSON, putting a backslash before each double quote and each
// backslash, so a"b becomes "a\"b". Every other character is copied as it is.
std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    return out + "\"";
}

}  // namespace

// The local wall-clock time of this moment, via localtime_r. checkout stores it as waktu and takes
// its first ten characters as tanggal.
std::string nowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The local date minusDays days back. The day of the month is lowered and mktime normalises it
// across months and years: minusDays 3 on 2026-03-02 gives tm_mday -1, which becomes 2026-02-27.
// Setting noon and tm_isdst -1 lets mktime choose the daylight-saving state itself, so an hour's
// shift cannot move the date.
std::string todayText(int minusDays) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday -= minusDays;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Each attempt reads the clock again, so the committed sale carries the time and date of the
// attempt that succeeded. The cart's subtotal, tax, total and payment are taken as given and not
// recomputed.
std::string checkout(RawConn& c, const Cart& cart, int* retries) {
    // One generator per thread, seeded once from random_device and used only for the pause between
    // attempts, so concurrent checkouts share no generator state.
    static thread_local std::minstd_rand rng(std::random_device{}());
    std::string in;  // the lines' products, for the lock in code order
    // The comma-separated literals of the lines' product codes. It is built once, outside the
    // retry loop, because it depends only on the cart. A product on two lines appears twice, which
    // the IN test ignores.
    for (const Line& l : cart.items) in += (in.empty() ? "" : ",") + c.lit(l.kode);
    for (int attempt = 1;; ++attempt) {
        const std::string waktu = nowText(), tanggal = waktu.substr(0, 10);
        // The date without separators, e.g. 2026-12-15 becomes 20261215, used inside the sale id.
        const std::string compact = tanggal.substr(0, 4) + tanggal.substr(5, 2) + tanggal.substr(8, 2);
        // Change due: bayar minus total, so 50000 paid on a total of 47300 gives 2700. It is
        // stored as computed, and is negative when bayar is below total.
        const double kembali = cart.bayar - cart.total;
        // The numbering lock's row, the sale with the smallest id, is looked up before the transaction.
        auto anchor = c.query("SELECT id FROM penjualan ORDER BY id ASC LIMIT 1");
        // Any SqlError inside the transaction reaches the handler below, which rolls back and
        // decides whether to run the whole attempt again from the clock read.
        try {
            c.exec("START TRANSACTION");
            // Before the numbering lock: the products locked in code order, their balances and
            // purchase prices read.
            auto locked = c.query("SELECT kode, stok, COALESCE(harga_beli, 0), harga_jual, nama FROM produk FORCE INDEX (PRIMARY) "
                                  "WHERE kode IN (" + in + ") ORDER BY kode FOR UPDATE");
            // What the sale is priced with, under shared locks: the level, its prices for the lines,
            // the promotions active now, the point rule and the tax rate.
            const std::string level = c.lit(cart.level), now = c.lit(waktu);
            c.query("(SELECT 'S' AS jenis, '' AS kode, 0 AS a, 0 AS b, v AS teks, '' AS scope, '' AS dari, '' AS sampai, "
                    "0 AS urut FROM settings WHERE k = 'ppn_rate' LOCK IN SHARE MODE) UNION ALL (SELECT 'V', kode, 0, 0, '', '', "
                    "'', '', id FROM level_harga WHERE kode = " + level + " LOCK IN SHARE MODE) UNION ALL (SELECT 'H', "
                    "h.produk_kode, h.harga, 0, '', '', '', '', h.id FROM harga_level h JOIN level_harga l ON l.id = h.level_id "
                    "WHERE h.produk_kode IN (" + in + ") AND l.kode = " + level + " LOCK IN SHARE MODE) UNION ALL (SELECT 'P', "
                    "COALESCE(produk_kode, ''), nilai, min_total, tipe, scope, COALESCE(DATE_FORMAT(dari, '%Y-%m-%d %H:%i:%s'), "
                    "''), COALESCE(DATE_FORMAT(sampai, '%Y-%m-%d %H:%i:%s'), ''), id FROM promosi WHERE aktif <> 0 AND (dari IS "
                    "NULL OR dari <= " + now + ") AND (sampai IS NULL OR sampai >= " + now + ") LOCK IN SHARE MODE) UNION ALL "
                    "(SELECT 'A', '', rupiah_per_poin, 0, '', '', '', '', id FROM aturan_poin ORDER BY id LIMIT 1 LOCK IN SHARE "
                    "MODE) ORDER BY jenis, urut");
            // Locking the sale with the smallest id makes each checkout wait here for whichever
            // one holds it, so only one at a time reads the greatest number and inserts the next.
            // The products and pricing rows are locked before this wait. With no sales yet there
            // is no row to lock, and the step is skipped.
            if (!anchor.empty())
                c.query(fmt::format("SELECT id FROM penjualan WHERE id = {} FOR UPDATE", c.lit(anchor.rows[0][0])));
            // Runs inside the transaction and after the anchor lock, so no other checkout can
            // insert a number between this read and the INSERT below.
            auto last = c.query(kNumbering);
            // One past the greatest running number, padded to at least four digits: with 42 as the
            // greatest, a sale on 2026-12-15 becomes TRX-20261215-0043. An empty result counts as
            // zero.
            const std::string id = fmt::format("TRX-{}-{:04}", compact, (last.empty() ? 0LL : last.i64(0, 0)) + 1);
            // id and no receive the same text, and dibayar equals total. The customer columns are
            // fixed to a walk-in cash sale (no customer id, Umum, TUNAI) with zero discount.
            c.exec(fmt::format(
                "INSERT INTO penjualan (id, no, waktu, tanggal, kasir, shift, pelanggan_id, pelanggan_nama, metode, "
                "subtotal, diskon, ppn, total, bayar, kembali, status, cara_bayar, jatuh_tempo, dibayar) VALUES "
                "('{0}','{0}','{1}','{2}',{3},{4},NULL,'Umum','TUNAI',{5},0,{6},{7},{8},{9},'SELESAI','TUNAI',NULL,{7})",
                id, waktu, tanggal, c.lit(cart.kasir), c.lit(cart.shift), n(cart.subtotal), n(cart.ppn), n(cart.total),
                n(cart.bayar), n(kembali)));
            // The lines, the products' new balances and the ledger rows: one statement each.
            std::vector<double> hargaBeli;
            std::vector<std::pair<std::string, double>> saldo;  // product, balance after the lines so far
            std::vector<std::tuple<std::string, double, double>> rows;  // each ledger row: product, change, balance
            std::string lines, ledger;
            for (size_t i = 0; i < cart.items.size(); ++i) {
                const Line& l = cart.items[i];
                const std::string kode = c.lit(l.kode);
                // Finds the locked row of this line's product by a linear scan. A result of
                // locked.size() means produk returned no row for the code. The line is then still
                // inserted with a purchase price of 0, but gets no stock change or ledger row.
                size_t row = locked.size();
                for (size_t r = 0; r < locked.size(); ++r)
                    if (locked.rows[r][0] == l.kode) row = r;
                hargaBeli.push_back(row < locked.size() ? locked.f64(row, 2) : 0);
                // disc is 0 and the line total is harga times qty (3 × 2500 = 7500). The purchase
                // price read under the product lock is stored with the line.
                lines += fmt::format("{}('{}',{},{},{},{},{},0,{},{})", i ? "," : "", id, kode, c.lit(l.nama),
                                     c.lit(l.satuan), n(l.harga), l.qty, n(l.harga * double(l.qty)), n(hargaBeli[i]));
                if (row == locked.size()) continue;
                // A product's balance starts from its locked stok on its first line and carries
                // over to later lines of the same product. With stok 10 and lines of 2 and 3, the
                // ledger rows show 8 and then 5, and the product ends at 5.
                auto s = std::find_if(saldo.begin(), saldo.end(), [&](const auto& x) { return x.first == l.kode; });
                if (s == saldo.end()) s = saldo.insert(saldo.end(), {l.kode, locked.f64(row, 1)});
                s->second -= double(l.qty);
                rows.emplace_back(l.kode, -double(l.qty), s->second);
                // delta is the negative quantity and saldo the running balance after it. ref_id
                // and the note both carry the sale id.
                ledger += fmt::format("{}('{}','{}',{},{},{},'PENJUALAN','{}','Penjualan {}')", ledger.empty() ? "" : ",",
                                      waktu, tanggal, kode, -l.qty, n(s->second), id, id);
            }
            // Every line goes into one multi-row INSERT, in cart order.
            c.exec("INSERT INTO penjualan_item (penjualan_id, kode, nama, satuan, harga, qty, disc, total, harga_beli) "
                   "VALUES " + lines);
            // When no line matched a locked product, there are no stock, ledger or ledger-summary
            // writes.
            if (!saldo.empty()) {
                std::string when, kodes;
                for (const auto& [kode, akhir] : saldo) {
                    when += fmt::format(" WHEN {} THEN {}", c.lit(kode), n(akhir));
                    kodes += (kodes.empty() ? "" : ",") + c.lit(kode);
                }
                // One UPDATE sets each product's final balance through a CASE on kode. saldo holds
                // one entry per product, so each code appears once in both the CASE and the IN
                // list.
                c.exec(fmt::format("UPDATE produk SET stok = CASE kode{} END, updated_at = '{}' WHERE kode IN ({})", when,
                                   waktu, kodes));
                // A single multi-row INSERT. On a multi-row insert LAST_INSERT_ID() returns the
                // first generated id, which the query below reads back from.
                c.exec("INSERT INTO mutasi_stok (waktu, tanggal, kode, delta, saldo, ref_type, ref_id, catatan) VALUES " +
                       ledger);
                // Each ledger row's place in the ledger's summary (its day, month and year), by its id.
                auto ids = c.query(fmt::format("SELECT id FROM mutasi_stok WHERE id >= LAST_INSERT_ID() AND ref_type = "
                                               "'PENJUALAN' AND ref_id = '{}' ORDER BY id LIMIT {}",
                                               id, rows.size()));
                // The products' latest earlier-dated rows, then every row in its three pieces, then
                // later pieces' openings from each product's last row.
                std::string sebelumSql, pieces, idCase, saldoCase, summarised;
                // One parenthesised SELECT per product, joined by UNION ALL. Each takes, under a
                // shared lock, the latest ledger row dated before today. Its time, id and balance
                // become the opening of any summary row this sale creates.
                for (const auto& [kode, akhir] : saldo)
                    sebelumSql += fmt::format("{}(SELECT kode, CAST(waktu AS CHAR), id, saldo FROM mutasi_stok WHERE kode = {} "
                                              "AND tanggal < '{}' ORDER BY waktu DESC, id DESC LIMIT 1 LOCK IN SHARE MODE)",
                                              sebelumSql.empty() ? "" : " UNION ALL ", c.lit(kode), tanggal);
                auto sebelum = c.query(sebelumSql);
                // The start dates of the three summary periods: 2026-12-15 gives 2026-12-15 for
                // the day, 2026-12-01 for the month and 2026-01-01 for the year. "HBT"[t] tags
                // them H, B and T in the same order.
                const std::string awal[] = {tanggal, tanggal.substr(0, 8) + "01", tanggal.substr(0, 5) + "01-01"};
                // Ledger rows and the ids read back pair up by position, both in insert order. The
                // bound on ids.size() stops at the shorter list if fewer ids came back.
                for (size_t i = 0; i < rows.size() && i < ids.size(); ++i) {
                    const auto& [kode, delta, akhir] = rows[i];
                    // Used when the product has no earlier-dated ledger row: the opening time, id
                    // and balance stay NULL.
                    std::string pembuka = "NULL,NULL,NULL";
                    for (const auto& r : sebelum.rows)
                        if (r[0] == kode) pembuka = fmt::format("'{}',{},{}", r[1], r[2], r[3]);
                    // Each ledger row yields three summary rows. A sale's negative delta goes to
                    // keluar as a positive amount and masuk gets 0, so delta -3 gives masuk 0 and
                    // keluar 3.
                    for (int t = 0; t < 3; ++t)
                        pieces += fmt::format("{}('{}','{}',{},{},{},'{}',{},{},{})", pieces.empty() ? "" : ",", "HBT"[t],
                                              awal[t], c.lit(kode), n(delta > 0 ? delta : 0), n(delta < 0 ? -delta : 0),
                                              waktu, ids.rows[i][0], n(akhir), pembuka);
                }
                // True when the incoming row is later than the stored closing row, comparing time
                // first and then id.
                const std::string later = "(VALUES(akhir_waktu), VALUES(akhir_id)) > (akhir_waktu, akhir_id)";
                // A new period row is inserted with the opening from pembuka. An existing row only
                // adds to masuk and keluar, and takes the new closing balance and id when this row
                // is later. The server applies the assignments left to right, so akhir_waktu must
                // come last: the two IF tests before it still have to compare against the old
                // closing time.
                c.exec("INSERT INTO rekap_mutasi (tingkat, awal, kode, masuk, keluar, akhir_waktu, akhir_id, saldo_akhir, "
                       "awal_waktu, awal_id, saldo_awal) VALUES " + pieces +
                       " ON DUPLICATE KEY UPDATE masuk = masuk + VALUES(masuk), keluar = keluar + VALUES(keluar), "
                       "saldo_akhir = IF(" + later + ", VALUES(saldo_akhir), saldo_akhir), akhir_id = IF(" + later +
                       ", VALUES(akhir_id), akhir_id), akhir_waktu = GREATEST(akhir_waktu, VALUES(akhir_waktu))");
                // Marks each product's last ledger row in this sale, meaning no later row has the
                // same code, and builds the CASE texts for the opening update from those rows.
                // With one line per product, every row is the last.
                for (size_t i = 0; i < rows.size() && i < ids.size(); ++i) {
                    const std::string k = c.lit(std::get<0>(rows[i]));
                    bool last = true;  // the product's last row
                    for (size_t j = i + 1; j < rows.size(); ++j) last = last && std::get<0>(rows[j]) != std::get<0>(rows[i]);
                    if (!last) continue;
                    idCase += fmt::format(" WHEN {} THEN {}", k, ids.rows[i][0]);
                    saldoCase += fmt::format(" WHEN {} THEN {}", k, n(std::get<2>(rows[i])));
                    summarised += (summarised.empty() ? "" : ",") + k;
                }
                // Summary rows for periods that start after today already hold an opening. Where
                // that opening is empty or earlier than this sale's last row for the product, it
                // is replaced by that row's id and balance and this sale's time. The CASE texts
                // and the IN list cover the same products.
                c.exec(fmt::format("UPDATE rekap_mutasi SET awal_id = CASE kode{0} END, saldo_awal = CASE kode{1} END, "
                                   "awal_waktu = '{2}' WHERE kode IN ({3}) AND awal > '{4}' AND (awal_id IS NULL OR "
                                   "(awal_waktu, awal_id) < ('{2}', CASE kode{0} END))",
                                   idCase, saldoCase, waktu, summarised, tanggal));
            }
            // The sales summaries: the sale's day, cashier and method; each line's day, month and year.
            double hpp = 0;
            // Three rows per cart line (day, month, year) for rekap_produk. Unlike the ledger
            // part, lines whose product was not locked are included here too.
            std::string rekap;
            for (size_t i = 0; i < cart.items.size(); ++i) {
                const Line& l = cart.items[i];
                // Cost of goods: purchase price times quantity, so 2 × 3100 plus 1 × 12000 gives
                // 18200. Unmatched products add 0.
                hpp += hargaBeli[i] * double(l.qty);
                const std::pair<const char*, std::string> periode[] = {
                    {"H", tanggal}, {"B", tanggal.substr(0, 8) + "01"}, {"T", tanggal.substr(0, 5) + "01-01"}};
                for (const auto& [tingkat, awal] : periode)
                    rekap += fmt::format("{}('{}','{}',{},{},{},{})", rekap.empty() ? "" : ",", tingkat, awal,
                                         c.lit(l.kode), c.lit(l.nama), l.qty, n(l.harga * double(l.qty)));
            }
            // One row per day, cashier and method TUNAI. A repeat sale adds 1 to trx and adds its
            // amounts to the running sums.
            c.exec(fmt::format("INSERT INTO rekap_jual (tanggal, kasir, metode, trx, total, bayar, kembali, hpp) VALUES "
                               "('{}',{},'TUNAI',1,{},{},{},{}) ON DUPLICATE KEY UPDATE trx = trx + 1, total = total + "
                               "VALUES(total), bayar = bayar + VALUES(bayar), kembali = kembali + VALUES(kembali), "
                               "hpp = hpp + VALUES(hpp)",
                               tanggal, c.lit(cart.kasir), n(cart.total), n(cart.bayar), n(kembali), n(hpp)));
            // nama keeps the greater of the stored and the incoming text, so the summary settles
            // on the name MAX(pi.nama) gives in the reports. qty and omzet accumulate.
            c.exec("INSERT INTO rekap_produk (tingkat, awal, kode, nama, qty, omzet) VALUES " + rekap +
                   " ON DUPLICATE KEY UPDATE nama = IF(VALUES(nama) > nama, VALUES(nama), nama), qty = qty + VALUES(qty), "
                   "omzet = omzet + VALUES(omzet)");
            // The outbox copy commits with the sale.
            std::string items;
            // Texts pass through jsonText and numbers through n, and disc is fixed at 0. Each item
            // mirrors the line inserted into penjualan_item above.
            for (size_t i = 0; i < cart.items.size(); ++i) {
                const Line& l = cart.items[i];
                items += fmt::format("{}{{\"kode\":{},\"nama\":{},\"satuan\":{},\"harga\":{},\"qty\":{},\"disc\":0,"
                                     "\"total\":{},\"hargaBeli\":{}}}",
                                     i ? "," : "", jsonText(l.kode), jsonText(l.nama), jsonText(l.satuan), n(l.harga), l.qty,
                                     n(l.harga * double(l.qty)), n(hargaBeli[i]));
            }
            // kasir and shift arrive already quoted by jsonText. In the JSON, dibayar repeats the
            // value of bayar.
            std::string payload = fmt::format(
                "{{\"no\":\"{0}\",\"waktu\":\"{1}\",\"tanggal\":\"{2}\",\"kasir\":{3},\"shift\":{4},\"pelangganNama\":\"Umum\","
                "\"metode\":\"TUNAI\",\"caraBayar\":\"TUNAI\",\"jatuhTempo\":\"\",\"subtotal\":{5},\"diskon\":0,\"ppn\":{6},"
                "\"total\":{7},\"bayar\":{8},\"dibayar\":{8},\"items\":[{9}]}}",
                id, waktu, tanggal, jsonText(cart.kasir), jsonText(cart.shift), n(cart.subtotal), n(cart.ppn), n(cart.total),
                n(cart.bayar), items);
            // The JSON is quoted again as an SQL literal. trx_id and no both receive the sale id.
            c.exec(fmt::format("INSERT INTO sync_outbox (trx_id, no, payload, dibuat) VALUES ('{0}','{0}',{1},'{2}')", id,
                               c.lit(payload), waktu));
            // The id is returned only after COMMIT succeeds. A failing COMMIT reaches the handler
            // like any other statement.
            c.exec("COMMIT");
            return id;
        } catch (const SqlError& e) {
            // A failing ROLLBACK is swallowed, so the original error alone decides what happens
            // next.
            try {
                c.exec("ROLLBACK");
            } catch (const SqlError&) {
            }
            // A non-retryable error, or a failure on the twelfth attempt, rethrows the original
            // SqlError.
            if (!retryable(e.code) || attempt >= kAttempts) throw;
            // Counts each rerun, not the first try, when the caller passed a counter. The pause
            // that follows is uniform between 0 and 5 × min(attempt + 1, 6) ms: up to 10 ms after
            // the first failure and at most 30 ms from the fifth onward.
            if (retries) ++*retries;
            // A short random pause before drawing again, as the program does.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 5 * std::min(attempt + 1, 6))(rng)));
        }
    }
}

// Runs the checkout's numbering statement alone, outside any transaction and without the anchor
// lock. f64 reads the single result cell.
double numberingRead(RawConn& c) { return c.query(kNumbering).f64(0, 0); }

// The same number read by parsing every id, without the urut column.
double numberingReadPlain(RawConn& c) { return c.query(kNumberingPlain).f64(0, 0); }

// An exact match on code or barcode among active products, at most one row, so the result is 0 or
// 1. The same literal fills both placeholders.
size_t findExact(RawConn& c, const std::string& text) {
    auto q = c.lit(text);
    return c.query(fmt::format("SELECT kode, nama, harga_jual, satuan, barcode, stok FROM produk WHERE aktif = 1 AND "
                               "(kode = {0} OR barcode = {0}) LIMIT 1",
                               q))
        .size();
}

namespace {
// Only A to Z are lowered. Every other byte, including the bytes of UTF-8 sequences, passes
// through unchanged.
std::string lowerASCII(std::string s) {
    for (auto& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return s;
}
// The pattern is the lowercased text between % signs, compared with LOWER(kode) and LOWER(nama),
// while barcode must equal the text as typed. hint goes right after the table name, so an empty
// hint leaves a plain FROM produk. At most 200 rows come back, ordered by name.
size_t search(RawConn& c, const std::string& text, const char* hint) {
    const std::string p = c.lit("%" + lowerASCII(text) + "%");
    return c.query(fmt::format("SELECT kode, nama, harga_jual, satuan, barcode, stok FROM produk {} WHERE aktif = 1 AND "
                               "(LOWER(kode) LIKE {} OR LOWER(nama) LIKE {} OR barcode = {}) ORDER BY nama LIMIT 200",
                               hint, p, p, c.lit(text)))
        .size();
}
}  // namespace

size_t searchProducts(RawConn& c, const std::string& text) { return search(c, text, ""); }
// Differs from searchProducts only by the index hint inserted after the table name.
size_t searchProductsByNameIndex(RawConn& c, const std::string& text) {
    return search(c, text, "FORCE INDEX (idx_produk_nama)");
}

// COALESCE takes the level's price for the product when harga_level has one, and the product's
// harga_jual otherwise. An unknown product returns no row, and the function then gives 0.
double resolvePrice(RawConn& c, const std::string& kode, const std::string& level) {
    auto k = c.lit(kode);
    auto r = c.query(fmt::format("SELECT COALESCE((SELECT h.harga FROM harga_level h JOIN level_harga l ON l.id = h.level_id "
                                 "WHERE h.produk_kode = {0} AND l.kode = {1}), p.harga_jual) FROM produk p WHERE p.kode = {0}",
                                 k, c.lit(level)));
    return r.empty() ? 0 : r.f64(0, 0);
}

// Adds up the rows every query returns: each aggregate without GROUP BY adds exactly one, and each
// top-five list up to five. today plays no part. The seven daily totals use todayText, the local
// date now, oldest day first, while the other windows count back from date.
size_t dashboard(RawConn& c, const std::string& date, const std::string& today) {
    const std::string d = c.lit(date);
    size_t rows = 0;
    rows += c.query(fmt::format("SELECT COUNT(*), COALESCE(SUM(total),0), COALESCE(SUM(bayar),0), COALESCE(SUM(kembali),0) "
                                "FROM penjualan WHERE tanggal = {} AND status = 'SELESAI'",
                                d))
                .size();
    rows += c.query(fmt::format("SELECT COALESCE(AVG(total),0) FROM penjualan WHERE tanggal = {} AND status = 'SELESAI'", d))
                .size();
    // INTERVAL 6 DAY with >= spans seven days including date, with no upper bound.
    rows += c.query(fmt::format("SELECT COALESCE(SUM(total),0) FROM penjualan WHERE status = 'SELESAI' AND tanggal >= "
                                "DATE_SUB({}, INTERVAL 6 DAY)",
                                d))
                .size();
    rows += c.query("SELECT COUNT(*) FROM produk WHERE aktif = 1").size();
    rows += c.query("SELECT COUNT(*) FROM produk WHERE aktif = 1 AND stok <= stok_min").size();
    rows += c.query("SELECT COUNT(*) FROM hold").size();
    rows += c.query("SELECT COALESCE(SUM(stok * harga_beli),0) FROM produk WHERE aktif = 1").size();
    (void)today;
    for (int k = 6; k >= 0; --k)
        rows += c.query(fmt::format("SELECT COALESCE(SUM(total),0), COUNT(*) FROM penjualan WHERE tanggal = '{}' AND "
                                    "status = 'SELESAI'",
                                    todayText(k)))
                    .size();
    // The top five products by revenue over the thirty days ending on date (29 days back plus date
    // itself).
    rows += c.query(fmt::format("SELECT pi.kode, MAX(pi.nama) AS nama, SUM(pi.qty) AS q, SUM(pi.total) AS t FROM "
                                "penjualan_item pi JOIN penjualan p ON p.id = pi.penjualan_id WHERE p.tanggal >= "
                                "DATE_SUB({}, INTERVAL 29 DAY) AND p.status = 'SELESAI' GROUP BY pi.kode ORDER BY t DESC LIMIT 5",
                                d))
                .size();
    // The same low-stock test as the count above, listing the five lowest balances.
    rows += c.query("SELECT kode, nama, stok, stok_min FROM produk WHERE aktif = 1 AND stok <= stok_min ORDER BY stok ASC "
                    "LIMIT 5")
                .size();
    return rows;
}

// Four reads over the same filter: overall totals, then totals by date, by method and by cashier.
// The result is the sum of their row counts.
size_t laporanPenjualan(RawConn& c, const std::string& dari, const std::string& sampai) {
    const std::string f = periode(c, "", dari, sampai);
    size_t rows = c.query("SELECT COUNT(*), COALESCE(SUM(total),0) FROM penjualan " + f).size();
    rows += c.query("SELECT tanggal, COUNT(*), COALESCE(SUM(total),0) FROM penjualan " + f + " GROUP BY tanggal ORDER BY tanggal")
                .size();
    rows += c.query("SELECT metode, COUNT(*), COALESCE(SUM(total),0) FROM penjualan " + f + " GROUP BY metode ORDER BY metode")
                .size();
    rows += c.query("SELECT kasir, COUNT(*), COALESCE(SUM(total),0) FROM penjualan " + f + " GROUP BY kasir ORDER BY kasir")
                .size();
    return rows;
}

// Reads the period's top products by revenue, limited by limit, and then sends one purchase-price
// read per returned product. Only the size of the top list is returned.
size_t produkTerlaris(RawConn& c, const std::string& dari, const std::string& sampai, int limit) {
    const std::string f = periode(c, "p.", dari, sampai);
    auto top = c.query(fmt::format("SELECT pi.kode, MAX(pi.nama) AS nama, SUM(pi.qty) AS qty, SUM(pi.total) AS omzet FROM "
                                   "penjualan_item pi JOIN penjualan p ON p.id = pi.penjualan_id {} GROUP BY pi.kode ORDER BY "
                                   "omzet DESC LIMIT {}",
                                   f, limit));
    // One round trip per product in the top list. The results are not read.
    for (const auto& r : top.rows)
        c.query(fmt::format("SELECT COALESCE(pr.harga_beli,0) FROM produk pr WHERE pr.kode = {}", c.lit(r[0])));
    return top.size();
}

// Revenue of finished sales and the cost of their lines, using the harga_beli stored with each
// line. Both are single-row reads over the same filter.
size_t labaRugi(RawConn& c, const std::string& dari, const std::string& sampai) {
    const std::string f = periode(c, "p.", dari, sampai);
    size_t rows = c.query("SELECT COALESCE(SUM(p.total),0) FROM penjualan p " + f).size();
    rows += c.query("SELECT COALESCE(SUM(pi.harga_beli * pi.qty),0) FROM penjualan_item pi JOIN penjualan p ON p.id = "
                    "pi.penjualan_id " +
                    f)
                .size();
    return rows;
}

// Active products with their category name. The LEFT JOIN keeps products without a category, whose
// name reads as an empty text. A non-empty kategori keeps only products whose category name equals
// it.
size_t laporanStok(RawConn& c, const std::string& kategori) {
    std::string f = "WHERE p.aktif = 1";
    if (!kategori.empty()) f += " AND COALESCE(k.nama, '') = " + c.lit(kategori);
    return c.query("SELECT p.kode, p.nama, COALESCE(k.nama,''), p.satuan, p.stok, p.stok_min, p.harga_beli, p.harga_jual "
                   "FROM produk p LEFT JOIN kategori k ON k.id = p.kategori_id " +
                   f + " ORDER BY p.nama")
        .size();
}

// Purchases are filtered by date only, with no status test. The WHERE clause is built here rather
// than by periode, so with both bounds empty no clause is added and every purchase counts.
size_t laporanPembelian(RawConn& c, const std::string& dari, const std::string& sampai) {
    std::string f;
    if (!dari.empty()) f = "WHERE p.tanggal >= " + c.lit(dari);
    if (!sampai.empty()) f += (f.empty() ? "WHERE" : " AND") + std::string(" p.tanggal <= ") + c.lit(sampai);
    size_t rows = c.query("SELECT COUNT(*), COALESCE(SUM(p.subtotal),0), COALESCE(SUM(p.diskon),0), COALESCE(SUM(p.ppn),0), "
                          "COALESCE(SUM(p.total),0) FROM pembelian p " +
                          f)
                      .size();
    rows += c.query("SELECT p.status, COUNT(*), COALESCE(SUM(p.total),0) FROM pembelian p " + f + " GROUP BY p.status").size();
    rows += c.query("SELECT COALESCE(sup.kode,''), COALESCE(p.supplier_nama,''), COUNT(*), COALESCE(SUM(p.total),0) FROM "
                    "pembelian p LEFT JOIN supplier sup ON sup.id = p.supplier_id " +
                    f + " GROUP BY COALESCE(sup.kode,''), COALESCE(p.supplier_nama,'') ORDER BY SUM(p.total) DESC")
                .size();
    rows += c.query("SELECT p.tanggal, COUNT(*), COALESCE(SUM(p.total),0) FROM pembelian p " + f +
                    " GROUP BY p.tanggal ORDER BY p.tanggal")
                .size();
    // Lists every purchase with its line count, taken from a correlated subquery, newest date
    // first.
    rows += c.query("SELECT p.id, p.no, p.tanggal, COALESCE(sup.kode,''), COALESCE(p.supplier_nama,''), p.status, p.subtotal, "
                    "p.diskon, p.ppn, p.total, (SELECT COUNT(*) FROM pembelian_item pi WHERE pi.pembelian_id = p.id) FROM "
                    "pembelian p LEFT JOIN supplier sup ON sup.id = p.supplier_id " +
                    f + " ORDER BY p.tanggal DESC, p.no")
                .size();
    return rows;
}

// For each product in the ledger: total in and out within the period, the balance of the latest
// row before dari as opening, and the balance of the latest row on or before sampai as closing.
size_t laporanMutasiStok(RawConn& c, const std::string& dari, const std::string& sampai) {
    // Empty bounds fall back to 0000-00-00 and 9999-12-31 for the two balance subqueries, while
    // the main filter simply leaves them out.
    const std::string lower = dari.empty() ? "0000-00-00" : dari, upper = sampai.empty() ? "9999-12-31" : sampai;
    std::string f = "WHERE 1=1";
    if (!dari.empty()) f += " AND m.tanggal >= " + c.lit(dari);
    if (!sampai.empty()) f += " AND m.tanggal <= " + c.lit(sampai);
    return c.query(fmt::format(
                       "SELECT m.kode, COALESCE(MAX(pr.nama), m.kode), COALESCE(MAX(pr.satuan),''), COALESCE(SUM(CASE WHEN "
                       "m.delta > 0 THEN m.delta ELSE 0 END),0), COALESCE(SUM(CASE WHEN m.delta < 0 THEN -m.delta ELSE 0 "
                       "END),0), (SELECT saldo FROM mutasi_stok WHERE kode = m.kode AND tanggal < {} ORDER BY waktu DESC, id "
                       "DESC LIMIT 1), (SELECT saldo FROM mutasi_stok WHERE kode = m.kode AND tanggal <= {} ORDER BY waktu "
                       "DESC, id DESC LIMIT 1) FROM mutasi_stok m LEFT JOIN produk pr ON pr.kode = m.kode {} GROUP BY m.kode "
                       "ORDER BY m.kode",
                       c.lit(lower), c.lit(upper), f))
        .size();
}

size_t analisaWilayah(RawConn& c, int level, const std::string& dari, const std::string& sampai) {
    (void)level;  // the level only steers the roll-up in memory
    const std::string f = periode(c, "p.", dari, sampai);
    // Four reads: the whole region tree, sales and costs per customer in the period, and each
    // customer's region. Only the rows are counted here.
    size_t rows = c.query("SELECT id, kode, nama, level, COALESCE(parent_id,0) FROM wilayah").size();
    rows += c.query("SELECT p.pelanggan_id, COUNT(*), COALESCE(SUM(p.total),0) FROM penjualan p " + f +
                    " GROUP BY p.pelanggan_id")
                .size();
    rows += c.query("SELECT p.pelanggan_id, COALESCE(SUM(pi.harga_beli * pi.qty),0) FROM penjualan_item pi JOIN penjualan p "
                    "ON p.id = pi.penjualan_id " +
                    f + " GROUP BY p.pelanggan_id")
                .size();
    rows += c.query("SELECT id, COALESCE(wilayah_id,0) FROM pelanggan").size();
    return rows;
}

// Runs the sales report first, then one read for each of the five letterhead settings.
size_t previewPenjualan(RawConn& c, const std::string& dari, const std::string& sampai) {
    size_t rows = laporanPenjualan(c, dari, sampai);
    for (const char* k : {"kasir", "nama_toko", "alamat", "telepon", "npwp"})
        rows += c.query(fmt::format("SELECT v FROM settings WHERE k = '{}'", k)).size();
    return rows;
}

}  // namespace kelbench::floor
