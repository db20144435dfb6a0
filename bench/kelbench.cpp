// The benchmark: what a shop feels (checkout, lookups, dashboard, reports, exports, start-up,
// memory) measured on the database that kelgen filled, each figure beside its floor — the same SQL
// sent by a bare Connector/C client to the same server in the same run (floor.cpp).
//
// Program operations are called through the operation table, exactly as the page calls them
// (JSON arguments in, JSON result out), minus the HTTP hop; start-up and memory are measured on a
// real `kelantra --serve` process. A figure whose operation is not in this build is listed as
// missing.
//
//   kelbench --port N [--db kelbench] [--kelantra PATH] [--out FILE] [--budget 3] [--tills-seconds 5]
#include <fcntl.h>
#include <fmt/format.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "common/format.hpp"
#include "floor.hpp"
#include "store/pricing_rule.hpp"
#include "rawsql.hpp"

#if __has_include("report/dokumen.hpp") && __has_include("report/pdf.hpp") && __has_include("report/xlsx.hpp")
// Defined only when all three report headers are present. In that case, export_bench.inc supplies
// benchExports. Otherwise the stub further down records both export figures as missing.
#define KELBENCH_EXPORT 1
#include <hpdf.h>
#include <xlsxwriter.h>

#include "report/dokumen.hpp"
#include "report/pdf.hpp"
#include "report/xlsx.hpp"
#endif

using namespace kelbench;
using Clock = std::chrono::steady_clock;

namespace {

// Run settings, filled by main from the command line. The defaults below hold when an option is
// not given.
struct Options {
    ServerAddr addr;
    std::string kelantra;
    std::string out;
    // Compared in milliseconds as budget * 1000. The default of 3 means each side keeps running
    // until it has spent 3000 ms.
    double budget = 3.0;        // seconds per side and figure
    // measure() stops once at least minReps app samples exist and both sides have spent the
    // budget, or at maxReps. A caller may lower maxReps for a single figure.
    int minReps = 5, maxReps = 300;
    double slowMs = 8000;      // figures slower than this are timed once per side
    double tillSeconds = 5.0;   // length of each throughput run
    // The number of fork-to-first-answer timings in benchProcess. The loop ends early at the first
    // error.
    int startups = 3;
    // The number of HTTP operations in the busy memory figure. The same count is passed to the
    // --floor-mem child so both sides run the same mix.
    int memOps = 10000;
    std::string only;  // one group (Kasir, Produk, Laporan, Ekspor, Proses) or all when empty
    // The whole command line joined with single spaces. It is written into the --out file so a
    // result records how it was produced.
    std::string command;
};

// Fractional milliseconds, so sub-millisecond lookups keep their precision.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// n is the number of samples. For throughput and memory figures it is set to 1 by hand, because
// each is a single run.
struct Stats {
    double p50 = 0, p95 = 0;
    size_t n = 0;
};
// Takes the vector by value, so sorting never reorders the caller's samples. p50 is the median: it
// averages the two middle values when the count is even. p95 is nearest-rank. For [1,2,3,10], mid
// is 1.5, so p50 = (2+3)/2 = 2.5, and p95 takes index ceil(3.8)-1 = 3, giving 10. An empty vector
// yields zeros with n = 0.
Stats stats(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    double mid = double(v.size() - 1) / 2;
    s.p50 = (v[size_t(std::floor(mid))] + v[size_t(std::ceil(mid))]) / 2;
    s.p95 = v[size_t(std::ceil(0.95 * double(v.size()))) - 1];
    return s;
}

// Chooses the formatting in cell(). Only Ms rows show p95 columns.
enum class Unit { Ms, PerSec, MB };

// One row of the output table. When missing is non-empty, the row prints dashes instead of every
// number.
struct Figure {
    std::string group, name;
    Unit unit = Unit::Ms;
    Stats app, floor;
    bool hasFloor = true;
    std::string target;  // e.g. "p50 <= 1.3x floor"
    // Checked only in printTable and only when target is non-empty. It may be left empty, which
    // leaves the verdict column blank.
    std::function<bool(const Figure&)> met;
    std::string note;
    std::string missing;  // why the figure could not be measured
};

// Rows appear in the order they are pushed, so the order of the bench calls in main decides the
// table's order.
std::vector<Figure> figures;
// main replaces this with a stream on a duplicate of the original standard output, taken before fd
// 1 is pointed at /dev/null.
FILE* out = stdout;  // the table goes here; the program's own standard output goes to /dev/null

// Progress goes to stderr, because standard output is redirected while measuring.
void say(const std::string& s) {
    std::fprintf(stderr, "%s\n", s.c_str());
}

// ---------------------------------------------------------------------------------------------
// Program side: operations by name, as the page calls them.
struct OpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// main points this at an App that lives on its stack for the measuring phase, and resets it before
// that App is destroyed. callOp dereferences it unconditionally.
kel::App* app = nullptr;
// Declared ahead because benchProcess builds the --floor-mem command with it before its
// definition.
std::string selfDir();

// The floor's connection; made again after a statement that timed out or broke it.
ServerAddr floorAddr;
// Created lazily by fc(). measure() resets it after a floor failure, so the next fc() call opens a
// fresh connection.
std::unique_ptr<RawConn> floorConn;
// Every floor statement goes through here. This lets a dropped connection be replaced without
// callers knowing.
RawConn& fc() {
    if (!floorConn) floorConn = std::make_unique<RawConn>(floorAddr);
    return *floorConn;
}

// A floor statement the client gave up on may still run on the server until the server's own
// limit ends it: wait for the server to run nothing else, so the program's next calls do not
// share it with that statement.
void waitForQuietServer() {
    // Any failure here is only reported. The benchmark carries on without waiting.
    try {
        RawConn c(floorAddr);
        // At most 240 polls, 250 ms apart, so roughly one minute before giving up silently.
        for (int i = 0; i < 240; ++i) {
            // Counts other sessions in the Query state. The own connection is excluded because it
            // is itself running this query.
            auto r = c.query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE COMMAND = 'Query' "
                             "AND ID <> CONNECTION_ID()");
            if (r.i64(0, 0) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    } catch (const std::exception& e) {
        say(std::string("menunggu server senggang gagal: ") + e.what());
    }
}

// Calls the operation exactly as the page would. A non-200 status, or a body carrying an error
// key, becomes an OpError whose text is cut to 300 characters. Otherwise the result member is
// returned.
kel::json callOp(const std::string& name, const kel::json& args) {
    auto r = kel::operations().call(*app, name, args);
    if (r.status != 200 || r.body.contains("error")) throw OpError(name + ": " + r.body.dump().substr(0, 300));
    return r.body["result"];
}

bool hasOp(const std::string& name) { return kel::operations().has(name); }

// Times fn and floorFn alternately until each has used the budget (within the repetition limits).
// The row a pair of calls works on, drawn by whichever side of the pair goes first: measure()
// lets the two sides take turns at going first, so each in turn reads a row the other has not
// just read (drawn by the program's side alone, the floor always found it in the buffer pool).
class Giliran {
public:
    // key() draws a fresh key on every even-numbered call and repeats it on the next call. Calls 0
    // and 1 share key A, and calls 2 and 3 share key B. Each app/floor pair therefore works on the
    // same row, whichever side goes first.
    explicit Giliran(std::function<std::string()> draw) : draw_(std::move(draw)) {}
    const std::string& key() {
        if (calls_++ % 2 == 0) key_ = draw_();
        return key_;
    }

private:
    std::function<std::string()> draw_;
    // Its parity alone decides whether key() draws or reuses. The object must be called exactly
    // twice per pair to stay aligned.
    int calls_ = 0;
    std::string key_;
};

// A figure whose first call already takes longer than `slowMs` is timed once per side only, so a
// run on the big shop ends in reasonable time; its n says so. A floor that fails (the plain
// statement on the big shop can outlast the server's time limit) leaves the program's figure
// standing, with the floor's failure in the note.
void measure(Figure f, const std::function<void()>& appFn, const std::function<void()>& floorFn, const Options& o,
             int maxReps = 0) {
    // A maxReps of zero or less means the run-wide limit from the options.
    if (maxReps <= 0) maxReps = o.maxReps;
    say("  " + f.group + " / " + f.name);
    std::vector<double> a, b;
    std::string failed, floorFailed;
    // Wall time of one call in milliseconds. An exception from fn passes straight through.
    auto timed = [](const std::function<void()>& fn) {
        auto t0 = Clock::now();
        fn();
        return ms(Clock::now() - t0);
    };
    // Records the floor's last error and drops its connection, so fc() reconnects. It then waits
    // for the server to go quiet before returning nullopt, which the caller treats as the floor
    // dropping out.
    auto timedFloor = [&]() -> std::optional<double> {
        try {
            return timed(floorFn);
        } catch (const std::exception& e) {
            floorFailed = e.what();
            floorConn.reset();
            waitForQuietServer();
            return std::nullopt;
        }
    };
    // Only an app-side exception reaches the outer catch, because floor errors are absorbed by
    // timedFloor. Samples taken before the failure are kept, but the row is shown as not measured.
    try {
        // The first call of each side warms statement caches and the buffer pool.
        double firstA = timed(appFn);
        // A null floorFn means an SQL-only or program-only figure. The floor side then never runs.
        std::optional<double> firstB = floorFn ? timedFloor() : std::nullopt;
        bool withFloor = firstB.has_value();
        // A slow first call keeps only the warm-up samples. With slowMs 8000, a first app call of
        // 9000 ms gives n = 1 for each side. Otherwise the warm-up calls are discarded.
        if (std::max(firstA, firstB.value_or(0)) > o.slowMs) {
            a.push_back(firstA);
            if (withFloor) b.push_back(*firstB);
        } else {
            double spentA = 0, spentB = 0;
            // The two sides take turns at going first: where both work on the same rows (the
            // checkout's carts come from one seed), the second would otherwise always find the
            // pages the first has just read.
            while (int(a.size()) < maxReps) {
                // A failing floor turns withFloor off. After that the app continues alone, and
                // only its own budget decides when to stop.
                auto floorTurn = [&] {
                    if (!withFloor) return;
                    if (auto t = timedFloor()) {
                        b.push_back(*t);
                        spentB += *t;
                    } else {
                        withFloor = false;
                    }
                };
                // firstA is not in a, so the first pair has a.size() 0 and the app goes first. The
                // next pair has size 1 and the floor goes first, and so on alternately. Because
                // Giliran draws on the first call of each pair, each side in turn reads a freshly
                // drawn row.
                const bool floorFirst = a.size() % 2 == 1;
                if (floorFirst) floorTurn();
                a.push_back(timed(appFn));
                spentA += a.back();
                if (!floorFirst) floorTurn();
                // Both sides must spend the budget. With a 3 s budget, 20 ms app calls and 15 ms
                // floor calls, the app reaches 3000 ms after 150 reps but the floor needs 200. The
                // loop runs to 200 unless maxReps is lower.
                bool enough = spentA >= o.budget * 1000 && (!withFloor || spentB >= o.budget * 1000);
                if (int(a.size()) >= o.minReps && enough) break;
            }
        }
    } catch (const std::exception& e) {
        failed = std::string("gagal: ") + e.what();
        floorConn.reset();
    }
    f.app = stats(a);
    f.floor = stats(b);
    // Set from whether a floor was supplied, even if it later failed. A failed floor leaves
    // floor.p50 at 0, and printTable then prints dashes.
    f.hasFloor = bool(floorFn);
    if (!floorFailed.empty())
        f.note += (f.note.empty() ? "" : "; ") + std::string("floor gagal: ") + floorFailed.substr(0, 160);
    // An app failure overrides the numbers in the table, although the stats above were still
    // computed.
    if (!failed.empty()) f.missing = failed;
    figures.push_back(std::move(f));
}

// Records a row that prints as not measured, keeping the target so the reader sees what was
// expected.
void missing(const std::string& group, const std::string& name, const std::string& why, const std::string& target = "") {
    Figure f;
    f.group = group;
    f.name = name;
    f.target = target;
    f.missing = why;
    figures.push_back(std::move(f));
}

// Never met without floor data (p50 of 0), which also avoids dividing by zero. An app at 1.3 ms
// over a floor at 1.0 ms gives 1.3, which passes 1.3.
std::function<bool(const Figure&)> ratioAtMost(double r) {
    return [r](const Figure& f) { return f.floor.p50 > 0 && f.app.p50 / f.floor.p50 <= r; };
}
std::function<bool(const Figure&)> p50AtMost(double v) {
    return [v](const Figure& f) { return f.app.p50 <= v; };
}
std::function<bool(const Figure&)> p95AtMost(double v) {
    return [v](const Figure& f) { return f.app.p95 <= v; };
}

// ---------------------------------------------------------------------------------------------
// The shop's catalogue as the benchmark needs it: active products, weighted like real sales.
struct Item {
    // harga holds harga_jual parsed with strtod, so a non-numeric value becomes 0.
    std::string kode, nama, satuan, barcode;
    double harga = 0;
};
// Ordered by kode and index-aligned with itemCum. popular() relies on that alignment.
std::vector<Item> items;
// Running sum of the item weights, non-decreasing. Its last element is the total weight.
std::vector<double> itemCum;
// Filled from harga_level rows at the GROSIR level, in product-code order. It may be empty, in
// which case ResolvePrice draws fall back to any item.
std::vector<std::string> levelPriced;  // products with a price at GROSIR
// Defaults used only when the settings row or the points rule is absent.
double ppnRate = 0.11, rupiahPerPoin = 10000;  // the shop's, as the checkout prices with them

// Seed 7 fixes a random ranking of products, so the same catalogue gets the same popularity each
// run. Rank r weighs 1/(r+30)^0.95. Rank 0 gets about 0.0395 and rank 970 about 0.0014, roughly 28
// times less, so sales favour a head of products without ignoring the tail.
void loadCatalogue(RawConn& c) {
    auto rows = c.query("SELECT kode, nama, satuan, barcode, harga_jual FROM produk WHERE aktif = 1 ORDER BY kode");
    for (auto& r : rows.rows) items.push_back({r[0], r[1], r[2], r[3], std::strtod(r[4].c_str(), nullptr)});
    std::mt19937_64 g(7);
    std::vector<size_t> rank(items.size());
    for (size_t i = 0; i < rank.size(); ++i) rank[i] = i;
    std::shuffle(rank.begin(), rank.end(), g);
    std::vector<double> w(items.size());
    for (size_t r = 0; r < rank.size(); ++r) w[rank[r]] = 1.0 / std::pow(double(r) + 30.0, 0.95);
    double acc = 0;
    for (double x : w) itemCum.push_back(acc += x);
    auto lv = c.query("SELECT h.produk_kode FROM harga_level h JOIN level_harga l ON l.id = h.level_id WHERE l.kode = "
                      "'GROSIR' ORDER BY h.produk_kode");
    for (auto& r : lv.rows) levelPriced.push_back(r[0]);
    auto ppn = c.query("SELECT v FROM settings WHERE k = 'ppn_rate'");
    // Replaces the default 0.11 only when the settings row exists. The text is parsed with strtod.
    if (!ppn.empty()) ppnRate = std::strtod(ppn.rows[0][0].c_str(), nullptr);
    auto poin = c.query("SELECT rupiah_per_poin FROM aturan_poin ORDER BY id LIMIT 1");
    if (!poin.empty()) rupiahPerPoin = poin.f64(0, 0);
}

// Needs a non-empty catalogue. x is uniform over the total weight, and upper_bound finds the first
// running sum above x. With sums [1,3,6] and x = 2.5, that gives index 1. The modulo maps an end
// iterator to index 0.
const Item& popular(std::mt19937_64& g) {
    double x = std::uniform_real_distribution<double>(0, itemCum.back())(g);
    return items[size_t(std::upper_bound(itemCum.begin(), itemCum.end(), x) - itemCum.begin()) % items.size()];
}
// Uniform over all active products, unlike popular(). It also needs a non-empty catalogue.
const Item& anyItem(std::mt19937_64& g) { return items[g() % items.size()]; }

// Picks distinct products by popularity, each with a quantity of 1 to 3. Two generators seeded
// alike produce the same carts, which is how the program and the floor check out identical sales.
floor::Cart makeCart(std::mt19937_64& g, int lines) {
    floor::Cart c;
    c.kasir = "Bench";
    c.shift = "Pagi";
    while (int(c.items.size()) < lines) {
        const Item& it = popular(g);
        bool dup = false;
        for (auto& l : c.items) dup = dup || l.kode == it.kode;
        if (dup) continue;
        int64_t qty = int64_t(1 + g() % 3);
        c.items.push_back({it.kode, it.nama, it.satuan, it.harga, qty});
    }
    // Priced as the cashier screen prices it (a walk-in customer at the default level; the shop has
    // no promotions), so the checkout agrees.
    std::vector<kel::BarisHarga> baris;
    // The 0 is the line discount, matching the disc 0 that cartJSON sends.
    for (const auto& l : c.items) baris.push_back({l.kode, l.harga, l.qty, 0});
    // Priced with the shop's own tax rate and rupiah-per-point from loadCatalogue, so totals agree
    // with what the checkout computes.
    const kel::HasilHarga h = kel::hitungHarga(baris, {}, std::nullopt, ppnRate, rupiahPerPoin, 0, "");
    c.subtotal = h.subtotal;
    c.ppn = h.ppn;
    c.total = h.totalAkhir;
    c.poin = h.poinMasuk;
    // Cash paid is the total rounded up to the next 50,000. 123,400 becomes 150,000, and exactly
    // 100,000 stays 100,000.
    c.bayar = std::ceil(c.total / 50000) * 50000;
    return c;
}

// Builds the sale object in the shape the cashier page sends. Identifying fields are left empty,
// and each line's total is price times quantity with no discount.
kel::json cartJSON(const floor::Cart& c) {
    kel::json lines = kel::json::array();
    for (auto& l : c.items)
        lines.push_back({{"kode", l.kode}, {"nama", l.nama}, {"harga", l.harga}, {"qty", l.qty}, {"satuan", l.satuan},
                         {"disc", 0}, {"total", l.harga * double(l.qty)}});
    return {{"id", ""},          {"no", ""},          {"waktu", ""},        {"tanggal", ""},
            {"kasir", c.kasir},  {"shift", c.shift},  {"pelangganNama", "Umum"}, {"pelangganDiskon", 0},
            {"poinMasuk", c.poin}, {"poinKeluar", 0}, {"items", lines},     {"subtotal", c.subtotal},
            {"diskon", 0},       {"ppn", c.ppn},      {"totalAkhir", c.total}, {"metode", "TUNAI"},
            {"bayar", c.bayar},  {"kembali", 0},      {"caraBayar", "TUNAI"}, {"jatuhTempo", ""},
            {"levelHarga", c.level}};
}

// The sale number in the result is the sign of success. An empty or absent number is treated as a
// failure of the call.
std::string payViaApp(const floor::Cart& c) {
    auto r = callOp("PayAndPrint", kel::json::array({cartJSON(c)}));
    std::string no = r.value("no", "");
    if (no.empty()) throw OpError("PayAndPrint tanpa nomor: " + r.dump().substr(0, 200));
    return no;
}

// ---------------------------------------------------------------------------------------------
// Periods: the last whole month and the last whole year before the end of the generated data.
struct Periods {
    // All are YYYY-MM-DD text. end is the data's last day, or today when the marker lacks it.
    std::string end, monthFrom, monthTo, yearFrom, yearTo;
};

// Reads the ten characters after end= in the kelgen marker. An end in March of a leap year Y gives
// the month Y-02-01 to Y-02-29 and the year (Y-1)-01-01 to (Y-1)-12-31. An end in January steps
// back to December of Y-1.
Periods periodsFrom(const std::string& marker) {
    Periods p;
    auto at = marker.find("end=");
    p.end = at == std::string::npos ? floor::todayText() : marker.substr(at + 4, 10);
    int y = std::atoi(p.end.substr(0, 4).c_str()), m = std::atoi(p.end.substr(5, 2).c_str());
    int py = m == 1 ? y - 1 : y, pm = m == 1 ? 12 : m - 1;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: divisible by 4 but not by 100, or divisible by 400.
    int last = mdays[pm - 1] + (pm == 2 && ((py % 4 == 0 && py % 100 != 0) || py % 400 == 0) ? 1 : 0);
    p.monthFrom = fmt::format("{:04}-{:02}-01", py, pm);
    p.monthTo = fmt::format("{:04}-{:02}-{:02}", py, pm, last);
    p.yearFrom = fmt::format("{:04}-01-01", y - 1);
    p.yearTo = fmt::format("{:04}-12-31", y - 1);
    return p;
}

// ---------------------------------------------------------------------------------------------
void benchCheckout(const Options& o) {
    const std::string g = "Kasir";
    // Without the operation, all four checkout rows are still recorded as missing, so the table
    // keeps its shape.
    if (!hasOp("PayAndPrint")) {
        missing(g, "PayAndPrint, 5 baris tunai", "operasi PayAndPrint belum ada", "p50 <= 1.3x floor");
        for (int t : {1, 4, 8}) missing(g, fmt::format("penjualan/detik, {} kasir", t), "operasi PayAndPrint belum ada");
        return;
    }
    // Equal seeds give the program and the floor the same sequence of carts.
    std::mt19937_64 ga(11), gf(11);
    Figure f;
    f.group = g;
    f.name = "PayAndPrint, 5 baris tunai";
    f.target = "p50 <= 10 ms and <= 1.3x floor";
    // Needs both the absolute 10 ms and the ratio to the floor.
    f.met = [](const Figure& x) { return p50AtMost(10)(x) && ratioAtMost(1.3)(x); };
    measure(f, [&] { payViaApp(makeCart(ga, 5)); }, [&] { floor::checkout(fc(), makeCart(gf, 5)); }, o, 200);
    // The numbering read on its own: the program's (the indexed column), and the plain statement over
    // every id that it replaces, with the same answer (for the note).
    Figure nr{g, "  nomor penjualan: kolom urut berindeks"};
    double seqA = 0, seqB = 0;
    // SQL-only, so no floor. seqA keeps the value from the last call for the comparison below.
    measure(nr, [&] { seqA = floor::numberingRead(fc()); }, nullptr, o, 100);
    figures.back().note = "hanya SQL (bagian dari PayAndPrint)";
    Figure plain{g, "  pernyataan polos: MAX atas semua penjualan"};
    // Capped at 12 repetitions because the plain statement reads every sale.
    measure(plain, [&] { seqB = floor::numberingReadPlain(fc()); }, nullptr, o, 12);
    // Compares only the last value each statement returned. Equal values mean the indexed column
    // agrees with MAX over all sales.
    figures.back().note = seqA == seqB ? "hanya SQL; nomor sama" : fmt::format("hanya SQL; BEDA ({} vs {})", seqA, seqB);

    // Set in the 1-till pass. The 4-till pass relies on the loop running 1 before 4.
    double oneTill = 0;  // the program's rate with one till, which four tills must pass
    for (int tills : {1, 4, 8}) {
        say(fmt::format("  {} / penjualan/detik, {} kasir", g, tills));
        // Runs tills threads until the deadline. Each thread uses its own generator seeded 1000+t,
        // so tills check out different carts, but the program and floor runs replay the same ones.
        // Floor threads each open their own connection, while program threads share the one App.
        auto run = [&](bool viaApp, int& failures, std::string& firstError, int& retries) {
            std::atomic<int> done{0}, failed{0}, retried{0};
            std::mutex mu;
            // Converts fractional seconds such as 2.5 into the clock's own duration type.
            auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(o.tillSeconds));
            std::vector<std::thread> ts;
            auto t0 = Clock::now();
            for (int t = 0; t < tills; ++t)
                ts.emplace_back([&, t] {
                    std::mt19937_64 gen(uint64_t(1000 + t));
                    std::unique_ptr<RawConn> c;
                    if (!viaApp) c = std::make_unique<RawConn>(o.addr);
                    while (Clock::now() < deadline) {
                        auto cart = makeCart(gen, 5);
                        try {
                            int r = 0;
                            if (viaApp) payViaApp(cart);
                            else floor::checkout(*c, cart, &r);
                            // r is filled only by floor::checkout. On the program side it stays 0.
                            retried += r;
                            ++done;
                        } catch (const std::exception& e) {
                            ++failed;
                            // The lock guards only firstError. The counters are atomic, so the
                            // first message is kept and the rest are just counted.
                            std::lock_guard lk(mu);
                            if (firstError.empty()) firstError = e.what();
                        }
                    }
                });
            for (auto& t : ts) t.join();
            double secs = std::chrono::duration<double>(Clock::now() - t0).count();
            failures = failed;
            retries = retried;
            // Rate over wall time including thread start and join. 1600 completed sales in 5 s
            // gives 320/s. Failed sales are not counted.
            return double(done) / secs;
        };
        int failA = 0, failB = 0, retA = 0, retB = 0;
        std::string errA, errB;
        Figure t;
        t.group = g;
        t.name = fmt::format("penjualan/detik, {} kasir", tills);
        t.unit = Unit::PerSec;
        // The program always runs before the floor here, unlike the alternation in measure().
        t.app.p50 = run(true, failA, errA, retA);
        t.floor.p50 = run(false, failB, errB, retB);
        // Each rate comes from a single run.
        t.app.n = t.floor.n = 1;
        if (tills == 1) oneTill = t.app.p50;
        // Only the 4-till row has a target: at least 300/s and faster than one till.
        if (tills == 4) {
            t.target = ">= 300/s, above 1 till";
            t.met = [oneTill](const Figure& x) { return x.app.p50 >= 300 && x.app.p50 > oneTill; };
        }
        if (failA || failB)
            t.note = fmt::format("gagal: program {} ({}), floor {} ({})", failA, errA.substr(0, 160), failB,
                                 errB.substr(0, 160));
        // Retries by the floor are reported separately from failures. A retried sale that finally
        // succeeded still counts as done.
        if (retB) t.note += fmt::format("{}floor mengulang {} kali (nomor ganda/deadlock)", t.note.empty() ? "" : "; ", retB);
        figures.push_back(std::move(t));
    }
}

void benchLookups(const Options& o) {
    const std::string g = "Produk";
    // One generator, seed 5, feeds every draw in this group, so the figures' keys depend on their
    // order.
    std::mt19937_64 gen(5);
    // Returns false after recording the row as missing, so the caller skips measuring it.
    auto need = [&](const char* op, const std::string& name, const std::string& target) {
        if (hasOp(op)) return true;
        missing(g, name, std::string("operasi ") + op + " belum ada", target);
        return false;
    };
    // A single check covers both FindExact figures. When the operation is absent, only the kode
    // row is recorded as missing.
    if (need("FindExact", "FindExact kode", "p50 <= 1.2x floor")) {
        for (bool barcode : {false, true}) {
            Figure f{g, barcode ? "FindExact barcode" : "FindExact kode"};
            f.target = "p50 <= 1.2x floor";
            f.met = ratioAtMost(1.2);
            // Redraws until the field is non-empty, since products may lack a barcode.
            Giliran k([&] {
                std::string t;
                do t = barcode ? anyItem(gen).barcode : anyItem(gen).kode;
                while (t.empty());
                return t;
            });
            measure(
                f,
                [&] {
                    const std::string& t = k.key();
                    // A null result means nothing was found, which fails the figure rather than
                    // timing a miss.
                    if (callOp("FindExact", kel::json::array({t})).is_null()) throw OpError("FindExact tidak menemukan " + t);
                },
                [&] {
                    const std::string& t = k.key();
                    // The floor returns the number of rows found, and exactly one is required.
                    if (floor::findExact(fc(), t) != 1) throw OpError("floor tidak menemukan " + t);
                },
                o);
        }
    }
    if (need("SearchProducts", "SearchProducts \"kopi\" (umum)", "p95 <= 25 ms")) {
        for (auto [term, label] : {std::pair{"kopi", "umum"}, std::pair{"qirana", "jarang"}}) {
            std::string t = term;
            size_t appRows = 0, floorRows = 0;
            Figure f{g, fmt::format("SearchProducts \"{}\" ({})", t, label)};
            f.target = "p95 <= 25 ms";
            f.met = p95AtMost(25);
            measure(
                f, [&] { appRows = callOp("SearchProducts", kel::json::array({t})).size(); },
                [&] { floorRows = floor::searchProducts(fc(), t); }, o);
            // Compares the row counts from the last call of each side.
            if (appRows != floorRows) figures.back().note = fmt::format("baris program {} != floor {}", appRows, floorRows);
            else figures.back().note = fmt::format("{} baris", appRows);
            // The alternative plan, for the note: same statement, name index forced.
            Figure alt{g, fmt::format("  alternatif: indeks nama dipaksa, \"{}\"", t)};
            size_t altRows = 0;
            // Measured without a floor. Its row count is compared with the floor's plain statement
            // to show whether forcing the index changes the answer.
            measure(alt, [&] { altRows = floor::searchProductsByNameIndex(fc(), t); }, nullptr, o);
            figures.back().note = fmt::format("hanya SQL; {} baris{}", altRows, altRows == floorRows ? ", hasil sama" : ", BEDA");
        }
    }
    if (need("ResolvePrice", "ResolvePrice", "")) {
        for (bool withLevel : {true, false}) {
            Figure f{g, withLevel ? "ResolvePrice GROSIR, ada harga level" : "ResolvePrice GROSIR, harga normal"};
            f.target = "p50 <= 1.2x floor";
            f.met = ratioAtMost(1.2);
            // Draws from products that have a GROSIR price when asked and some exist. Otherwise it
            // draws uniformly from all products.
            Giliran k([&] {
                return withLevel && !levelPriced.empty() ? levelPriced[gen() % levelPriced.size()] : anyItem(gen).kode;
            });
            // Each side's last key and price; the second of a pair compares them.
            std::pair<std::string, double> pa, pf;
            bool differ = false;
            measure(
                f,
                [&] {
                    pa = {k.key(), 0};
                    pa.second = callOp("ResolvePrice", kel::json::array({pa.first, "GROSIR"})).get<double>();
                    // Once set, differ stays set for the rest of the figure.
                    differ = differ || (pa.first == pf.first && pa.second != pf.second);
                },
                [&] {
                    pf = {k.key(), 0};
                    pf.second = floor::resolvePrice(fc(), pf.first, "GROSIR");
                    differ = differ || (pa.first == pf.first && pa.second != pf.second);
                },
                o);
            if (differ) figures.back().note = "harga program berbeda dari floor";
        }
    }
}

void benchReports(const Options& o, const Periods& p) {
    const std::string g = "Laporan";
    if (hasOp("GetDashboard")) {
        Figure f{g, "GetDashboard (hari ini)"};
        f.target = "p50 <= 100 ms";
        f.met = p50AtMost(100);
        // Taken once. The floor queries today for both bounds, while the program is passed an
        // empty argument.
        const std::string today = floor::todayText();
        measure(
            f, [&] { callOp("GetDashboard", kel::json::array({""})); },
            [&] { floor::dashboard(fc(), today, today); }, o);
    } else {
        missing(g, "GetDashboard", "operasi GetDashboard belum ada", "p50 <= 100 ms");
    }
    // The floor function returns a row count that is not used here.
    struct Rep {
        const char* op;
        std::function<kel::json(const std::string&, const std::string&)> args;
        std::function<size_t(const std::string&, const std::string&)> floorFn;
    };
    const std::vector<Rep> reps = {
        {"GetLaporanPenjualan", [](auto& a, auto& b) { return kel::json::array({a, b}); },
         [&](auto& a, auto& b) { return floor::laporanPenjualan(fc(), a, b); }},
        {"GetProdukTerlaris", [](auto& a, auto& b) { return kel::json::array({a, b, 10}); },
         [&](auto& a, auto& b) { return floor::produkTerlaris(fc(), a, b, 10); }},
        {"GetLabaRugi", [](auto& a, auto& b) { return kel::json::array({a, b}); },
         [&](auto& a, auto& b) { return floor::labaRugi(fc(), a, b); }},
        {"GetLaporanPembelian", [](auto& a, auto& b) { return kel::json::array({a, b}); },
         [&](auto& a, auto& b) { return floor::laporanPembelian(fc(), a, b); }},
        {"GetLaporanMutasiStok", [](auto& a, auto& b) { return kel::json::array({a, b}); },
         [&](auto& a, auto& b) { return floor::laporanMutasiStok(fc(), a, b); }},
        {"GetAnalisaWilayah", [](auto& a, auto& b) { return kel::json::array({2, a, b}); },
         [&](auto& a, auto& b) { return floor::analisaWilayah(fc(), 2, a, b); }},
        {"PreviewLaporan", [](auto& a, auto& b) { return kel::json::array({"laporan-penjualan", a, b, 0}); },
         [&](auto& a, auto& b) { return floor::previewPenjualan(fc(), a, b); }},
    };
    for (const auto& r : reps) {
        for (bool year : {false, true}) {
            const std::string& dari = year ? p.yearFrom : p.monthFrom;
            const std::string& sampai = year ? p.yearTo : p.monthTo;
            const std::string name = fmt::format("{} {} ({} s.d. {})", r.op, year ? "setahun" : "sebulan", dari, sampai);
            // Only the year-long runs have a target, and PreviewLaporan has none.
            const std::string target = year && std::string(r.op) != "PreviewLaporan" ? "p50 <= 500 ms" : "";
            if (!hasOp(r.op)) {
                missing(g, name, std::string("operasi ") + r.op + " belum ada", target);
                continue;
            }
            Figure f{g, name};
            f.target = target;
            if (!target.empty()) f.met = p50AtMost(500);
            // At most 50 repetitions, because year-long reports can be slow.
            measure(
                f, [&] { callOp(r.op, r.args(dari, sampai)); }, [&] { r.floorFn(dari, sampai); }, o, 50);
        }
    }
    if (hasOp("GetLaporanStok")) {
        Figure f{g, "GetLaporanStok (semua kategori)"};
        measure(
            f, [&] { callOp("GetLaporanStok", kel::json::array({""})); }, [&] { floor::laporanStok(fc(), ""); }, o, 50);
    } else {
        missing(g, "GetLaporanStok", "operasi GetLaporanStok belum ada");
    }
}

#ifdef KELBENCH_EXPORT
#include "export_bench.inc"
#else
// Keeps both export rows, with their targets, in the table when the export writers are absent from
// the build.
void benchExports(const Options&) {
    missing("Ekspor", "PDF 10 000 baris", "penulis PDF dokumen laporan belum ada di build ini", "p50 <= 500 ms");
    missing("Ekspor", "XLSX 10 000 baris", "penulis XLSX dokumen laporan belum ada di build ini", "p50 <= 500 ms");
}
#endif

// ---------------------------------------------------------------------------------------------
// A real `kelantra --serve` process.
struct Served {
    // pid -1 marks no running child. stopServe sets it back after reaping.
    pid_t pid = -1;
    int port = 0;
    // Read end of the child's standard output pipe.
    int outFd = -1;
};

// Put into the child's environment and sent as the bearer token by post().
std::string kToken = "kelbench-token";

// Spawns the server on port 0 and learns the actual port from its start line. If exec fails, the
// child exits with 127, the parent reads EOF with port still 0, and the child is killed and reaped
// before throwing.
Served spawnServe(const Options& o, const std::string& dataDir) {
    int pipefd[2];
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe gagal");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork gagal");
    if (pid == 0) {
        // The child's standard output goes into the pipe and its stderr to /dev/null.
        dup2(pipefd[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(pipefd[0]);
        setenv("KASIR_DATA_DIR", dataDir.c_str(), 1);
        setenv("KASIR_API_TOKEN", kToken.c_str(), 1);
        setenv("KASIR_DB_HOST", o.addr.host.c_str(), 1);
        setenv("KASIR_DB_PORT", std::to_string(o.addr.port).c_str(), 1);
        setenv("KASIR_DB_USER", o.addr.user.c_str(), 1);
        setenv("KASIR_DB_PASSWORD", o.addr.password.c_str(), 1);
        setenv("KASIR_DB_NAME", o.addr.database.c_str(), 1);
        execl(o.kelantra.c_str(), o.kelantra.c_str(), "--serve", "--port", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipefd[1]);
    Served s;
    s.pid = pid;
    s.outFd = pipefd[0];
    // The start line: [SERVER] http://127.0.0.1:PORT/?token=...
    std::string buf;
    char ch;
    // Checked only between bytes, so a read that blocks can hold past it.
    auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline && read(s.outFd, &ch, 1) == 1) {
        if (ch != '\n') {
            buf.push_back(ch);
            continue;
        }
        auto at = buf.find("[SERVER] http://127.0.0.1:");
        if (at != std::string::npos) {
            // 26 is the length of the prefix found above. atoi stops at the slash, so
            // ...:43127/?token=... gives 43127.
            s.port = std::atoi(buf.c_str() + at + 26);
            break;
        }
        buf.clear();
    }
    if (s.port == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("kelantra --serve tidak mencetak alamatnya");
    }
    // Keep draining its output so it never blocks on a full pipe.
    std::thread([fd = s.outFd] {
        char b[4096];
        while (read(fd, b, sizeof b) > 0) {
        }
        close(fd);
    }).detach();
    return s;
}

// SIGTERM first, then polling for up to 5 s (100 × 50 ms) before SIGKILL and a blocking wait. The
// pid reset makes a second call do nothing.
void stopServe(Served& s) {
    if (s.pid <= 0) return;
    kill(s.pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(s.pid, nullptr, WNOHANG) == s.pid) {
            s.pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(s.pid, SIGKILL);
    waitpid(s.pid, nullptr, 0);
    s.pid = -1;
}

// No response at all, such as a refused connection while the server is still starting, becomes an
// OpError. That lets the start-up loop retry.
kel::json post(httplib::Client& cli, const std::string& op, const kel::json& args) {
    auto r = cli.Post("/api/" + op, {{"Authorization", "Bearer " + kToken}}, args.dump(), "application/json");
    if (!r) throw OpError(op + ": tidak ada jawaban");
    // Parses without throwing. Invalid JSON is marked as discarded and rejected below.
    auto body = kel::json::parse(r->body, nullptr, false);
    if (r->status != 200 || body.is_discarded() || !body.contains("result"))
        throw OpError(op + ": " + std::to_string(r->status) + " " + r->body.substr(0, 200));
    return body["result"];
}

// Resident memory split into shared-library mappings and the rest (heap, stacks, the program).
std::pair<double, double> rssSplitMB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool lib = false;
    double libKB = 0, otherKB = 0;
    while (std::getline(f, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            lib = line.find(".so") != std::string::npos;
        } else if (line.rfind("Rss:", 0) == 0) {
            double kb = std::strtod(line.c_str() + 4, nullptr);
            (lib ? libKB : otherKB) += kb;
        }
    }
    return {libKB / 1024.0, otherKB / 1024.0};
}

// VmRSS is in kB. The result is 0 if the file or the line is missing.
double rssMB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// The floor of the memory figures: a process that holds one bare connection and sends the same
// mix of statements (kelbench --floor-mem, started fresh so it carries nothing of this process).
int floorMemMain(const ServerAddr& addr, int ops) {
    // Performs one lookup and sleeps a second before the idle reading. It then runs, in every
    // block of 1000, 450 code lookups, 250 barcode lookups, 280 prices, 10 numbering reads, 2
    // searches, 1 dashboard and 7 misses. This is the HTTP mix with checkouts reduced to their
    // numbering read.
    RawConn c(addr);
    auto rows = c.query("SELECT kode, barcode FROM produk WHERE aktif = 1 ORDER BY kode LIMIT 5000");
    // With no products, it looks up a placeholder code so the statement is still prepared.
    floor::findExact(c, rows.empty() ? std::string("x") : rows.at(0, 0));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double idle = rssMB(getpid());
    std::mt19937_64 gen(99);
    for (int i = 0; i < ops && !rows.empty(); ++i) {
        int k = int(i % 1000);
        const auto& r = rows.rows[gen() % rows.size()];
        if (k < 450) floor::findExact(c, r[0]);
        else if (k < 700) floor::findExact(c, r[1]);
        else if (k < 980) floor::resolvePrice(c, r[0], "GROSIR");
        else if (k < 990) floor::numberingRead(c);
        else if (k < 992) floor::searchProducts(c, "qirana");
        else if (k < 993) floor::dashboard(c, floor::todayText(), floor::todayText());
        else floor::findExact(c, "tidak-ada");
    }
    // Prints idle and busy RSS on one line for the parent's fscanf.
    std::printf("%.3f %.3f\n", idle, rssMB(getpid()));
    return 0;
}

void benchProcess(const Options& o) {
    const std::string g = "Proses";
    // Without the executable, the three process rows are recorded as missing, but the backfill row
    // is not.
    if (o.kelantra.empty() || !std::filesystem::exists(o.kelantra)) {
        missing(g, "start-up sampai panggilan pertama terjawab", "program kelantra tidak ditemukan", "p50 <= 500 ms");
        missing(g, "memori kelantra --serve diam", "program kelantra tidak ditemukan", "<= 40 MB");
        missing(g, "memori setelah 10 000 operasi", "program kelantra tidak ditemukan");
        return;
    }
    // One data directory per run, named after the pid and removed at the end.
    auto dataDir = std::filesystem::temp_directory_path() / ("kelbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir);
    // The middle product's code keeps start-up lookups off the extremes. The fallback covers an
    // empty catalogue.
    const std::string kode = items.empty() ? "BRG000001" : items[items.size() / 2].kode;

    // The sale-line backfill that every opening runs: its cost on this shop, as part of start-up.
    {
        Figure bf{g, "  UPDATE isi harga_beli saat buka"};
        RawConn c(o.addr);
        measure(
            bf,
            [&] {
                c.exec("UPDATE penjualan_item pi JOIN produk p ON p.kode = pi.kode SET pi.harga_beli = p.harga_beli "
                       "WHERE pi.harga_beli = 0 AND p.harga_beli <> 0");
            },
            nullptr, o, 3);
        figures.back().note = "hanya SQL (bagian dari start-up)";
    }
    // Start-up: from fork to the first answered call, several times.
    say("  " + g + " / start-up");
    std::vector<double> a, b;
    std::string err;
    // The loop stops after the first error, and the failing sample may already be in the list.
    for (int i = 0; i < o.startups && err.empty(); ++i) {
        try {
            // Timing starts before fork, so process creation and the database opening are
            // included.
            auto t0 = Clock::now();
            Served s = spawnServe(o, dataDir.string());
            httplib::Client cli("127.0.0.1", s.port);
            bool ok = false;
            // Up to 2000 attempts, with 2 ms of sleep after each failure.
            for (int k = 0; k < 2000 && !ok; ++k) {
                try {
                    post(cli, "FindExact", kel::json::array({kode}));
                    ok = true;
                } catch (const OpError&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            // Recorded even when no call was answered. The error below then marks the row.
            a.push_back(ms(Clock::now() - t0));
            stopServe(s);
            if (!ok) err = "panggilan pertama tidak terjawab";
            // Floor: a fresh connection and the same lookup.
            t0 = Clock::now();
            // The floor is a new bare connection and the same lookup.
            RawConn c(o.addr);
            floor::findExact(c, kode);
            b.push_back(ms(Clock::now() - t0));
        } catch (const std::exception& e) {
            err = e.what();
        }
    }
    Figure st{g, "start-up sampai panggilan pertama terjawab"};
    st.target = "p50 <= 500 ms";
    st.met = p50AtMost(500);
    st.app = stats(a);
    st.floor = stats(b);
    st.note = "floor: koneksi baru + SELECT FindExact";
    if (!err.empty()) st.missing = "gagal: " + err;
    // Pushed even after an error, in which case missing replaces the numbers.
    figures.push_back(st);

    // Memory: idle after start-up, then after a mixed load of operations over HTTP.
    say("  " + g + " / memori");
    Figure idle{g, "memori kelantra --serve diam (RSS)"}, busy{g, fmt::format("memori setelah {} operasi (RSS)", o.memOps)};
    idle.unit = busy.unit = Unit::MB;
    idle.target = "<= 40 MB";
    idle.met = [](const Figure& f) { return f.app.p50 <= 40; };
    idle.hasFloor = busy.hasFloor = false;
    try {
        Served s = spawnServe(o, dataDir.string());
        httplib::Client cli("127.0.0.1", s.port);
        // A 120 s read timeout leaves room for slow calls in the busy mix.
        cli.set_read_timeout(120, 0);
        post(cli, "FindExact", kel::json::array({kode}));
        // A settling pause before the idle reading.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        idle.app.p50 = idle.app.p95 = rssMB(s.pid);
        idle.app.n = 1;
        auto [libMB, restMB] = rssSplitMB(s.pid);
        idle.note = fmt::format("pustaka bersama {:.1f} MB, selebihnya {:.1f} MB", libMB, restMB);
        std::mt19937_64 gen(99);
        int payOps = 0;
        for (int i = 0; i < o.memOps; ++i) {
            int k = int(i % 1000);
            if (k < 450) post(cli, "FindExact", kel::json::array({anyItem(gen).kode}));
            else if (k < 700) post(cli, "FindExact", kel::json::array({anyItem(gen).barcode}));
            else if (k < 980) post(cli, "ResolvePrice", kel::json::array({anyItem(gen).kode, "GROSIR"}));
            else if (k < 990 && hasOp("PayAndPrint")) {
                post(cli, "PayAndPrint", kel::json::array({cartJSON(makeCart(gen, 5))}));
                ++payOps;
            } else if (k < 992) post(cli, "SearchProducts", kel::json::array({"qirana"}));
            else if (k < 993) post(cli, "GetDashboard", kel::json::array({""}));
            else post(cli, "FindExact", kel::json::array({"tidak-ada"}));
        }
        busy.app.p50 = busy.app.p95 = rssMB(s.pid);
        busy.app.n = 1;
        auto [libB, restB] = rssSplitMB(s.pid);
        busy.note = fmt::format("pustaka bersama {:.1f} MB, selebihnya {:.1f} MB; campuran FindExact/ResolvePrice/PayAndPrint ({})/SearchProducts/GetDashboard lewat HTTP",
                                libB, restB, payOps);
        stopServe(s);
    } catch (const std::exception& e) {
        idle.missing = busy.missing = std::string("gagal: ") + e.what();
    }
    // The floor: a fresh bare-client process with the same mix (checkouts reduced to their numbering read).
    {
        // Runs this same executable in --floor-mem mode so its memory starts fresh. If the child's
        // output does not parse as two numbers, the memory rows keep no floor.
        std::string cmd = fmt::format("'{}/kelbench' --floor-mem --host {} --port {} --user {} --db {} --mem-ops {}", selfDir(),
                                      o.addr.host, o.addr.port, o.addr.user, o.addr.database, o.memOps);
        if (FILE* p = popen(cmd.c_str(), "r")) {
            double i = 0, b = 0;
            if (std::fscanf(p, "%lf %lf", &i, &b) == 2) {
                idle.floor.p50 = i;
                busy.floor.p50 = b;
                idle.hasFloor = busy.hasFloor = true;
            }
            pclose(p);
        }
    }
    figures.push_back(idle);
    figures.push_back(busy);
    // Removes the directory shared by every start-up and the memory run.
    std::filesystem::remove_all(dataDir);
}

// ---------------------------------------------------------------------------------------------
std::string cell(double v, Unit u) {
    // Millisecond precision shrinks as values grow: 123.4 shows as 123 ms, 12.34 as 12.3 ms and
    // 1.234 as 1.23 ms.
    if (u == Unit::PerSec) return fmt::format("{:.0f}/s", v);
    if (u == Unit::MB) return fmt::format("{:.1f} MB", v);
    if (v >= 100) return fmt::format("{:.0f} ms", v);
    if (v >= 10) return fmt::format("{:.1f} ms", v);
    return fmt::format("{:.2f} ms", v);
}

// Writes a markdown table. It is called once for standard output and once more for the --out file.
void printTable(FILE* f) {
    std::fprintf(f, "| Kelompok | Angka | p50 | p95 | floor p50 | floor p95 | rasio p50 | n | target | tercapai | catatan |\n");
    std::fprintf(f, "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& x : figures) {
        if (!x.missing.empty()) {
            std::fprintf(f, "| %s | %s | — | — | — | — | — | — | %s | tidak diukur | %s |\n", x.group.c_str(), x.name.c_str(),
                         x.target.c_str(), x.missing.c_str());
            continue;
        }
        std::string ratio = "—", fp50 = "—", fp95 = "—";
        // Floor columns and the ratio appear only when the row has a floor with a positive p50.
        // Floor p95 appears only for Ms rows.
        if (x.hasFloor && x.floor.p50 > 0) {
            ratio = fmt::format("{:.2f}×", x.app.p50 / x.floor.p50);
            fp50 = cell(x.floor.p50, x.unit);
            fp95 = x.unit == Unit::Ms ? cell(x.floor.p95, x.unit) : "—";
        }
        std::string p95 = x.unit == Unit::Ms ? cell(x.app.p95, x.unit) : "—";
        // Blank without a target or check. Otherwise ya or TIDAK comes from the figure's own
        // check.
        std::string verdict = x.target.empty() || !x.met ? "" : (x.met(x) ? "ya" : "TIDAK");
        // The n column shows the app side's sample count.
        std::fprintf(f, "| %s | %s | %s | %s | %s | %s | %s | %zu | %s | %s | %s |\n", x.group.c_str(), x.name.c_str(),
                     cell(x.app.p50, x.unit).c_str(), p95.c_str(), fp50.c_str(), fp95.c_str(), ratio.c_str(), x.app.n,
                     x.target.c_str(), verdict.c_str(), x.note.c_str());
    }
}

// Directory of the running executable, read from /proc/self/exe. It falls back to the current
// directory on error.
std::string selfDir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // The default database when no address option names one.
    o.addr.database = "kelbench";
    bool floorMem = false;
    for (int i = 0; i < argc; ++i) o.command += (i ? " " : "") + std::string(argv[i]);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument. A missing value exits with status 2.
        auto val = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s perlu nilai\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Address options are tried first and consumed by takeAddrOption.
        if (takeAddrOption(a, val, o.addr)) continue;
        if (a == "--kelantra") o.kelantra = val();
        else if (a == "--out") o.out = val();
        else if (a == "--budget") o.budget = std::strtod(val().c_str(), nullptr);
        else if (a == "--min-reps") o.minReps = std::atoi(val().c_str());
        else if (a == "--tills-seconds") o.tillSeconds = std::strtod(val().c_str(), nullptr);
        else if (a == "--startups") o.startups = std::atoi(val().c_str());
        else if (a == "--slow-ms") o.slowMs = std::strtod(val().c_str(), nullptr);
        else if (a == "--mem-ops") o.memOps = std::atoi(val().c_str());
        else if (a == "--floor-mem") floorMem = true;
        else if (a == "--only") o.only = val();
        else {
            std::fprintf(stderr,
                         "pakai: kelbench --port N [--db NAMA] [--kelantra PATH] [--out FILE] [--budget DETIK] "
                         "[--min-reps N] [--slow-ms MS] [--tills-seconds DETIK] [--startups N] [--mem-ops N] [--only KELOMPOK]\n");
            return 2;
        }
    }
    // Child mode returns before the redirect below, so its printf reaches the parent's pipe.
    if (floorMem) return floorMemMain(o.addr, o.memOps);
    // By default the server executable is expected one directory above this one.
    if (o.kelantra.empty()) o.kelantra = selfDir() + "/../kelantra";

    // The program's own lines ([CETAK STRUK] per sale) go to /dev/null; the table to the real stdout.
    std::fflush(stdout);
    // The original standard output is kept in a duplicate. Flushing first ensures text already
    // buffered is not lost into /dev/null.
    int saved = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    close(devnull);
    out = fdopen(saved, "w");

    try {
        floorAddr = o.addr;
        // The kelgen marker must exist. Otherwise the run exits with status 1 before measuring.
        auto markerRows = fc().query("SELECT v FROM settings WHERE k = 'bench_data'");
        if (markerRows.empty()) {
            std::fprintf(stderr, "database %s belum berisi data kelgen\n", o.addr.database.c_str());
            return 1;
        }
        const std::string marker = markerRows.at(0, 0);
        const Periods periods = periodsFrom(marker);
        auto version = fc().query("SELECT VERSION(), @@innodb_buffer_pool_size");
        auto counts = fc().query("SELECT (SELECT COUNT(*) FROM produk), (SELECT COUNT(*) FROM pelanggan), (SELECT COUNT(*) FROM "
                               "penjualan), (SELECT COUNT(*) FROM penjualan_item), (SELECT COUNT(*) FROM mutasi_stok), "
                               "(SELECT COUNT(*) FROM pembelian)");
        loadCatalogue(fc());

        // The App in this process reads its database settings from the environment, so it connects
        // to the same server as the floor.
        setenv("KASIR_DB_HOST", o.addr.host.c_str(), 1);
        setenv("KASIR_DB_PORT", std::to_string(o.addr.port).c_str(), 1);
        setenv("KASIR_DB_USER", o.addr.user.c_str(), 1);
        setenv("KASIR_DB_PASSWORD", o.addr.password.c_str(), 1);
        setenv("KASIR_DB_NAME", o.addr.database.c_str(), 1);
        auto dataDir = std::filesystem::temp_directory_path() / ("kelbench-app-" + std::to_string(getpid()));
        std::filesystem::create_directories(dataDir);
        setenv("KASIR_DATA_DIR", dataDir.c_str(), 1);
        Figure openFigure;
        auto t0 = Clock::now();
        // Construction alone is timed and becomes the in-process opening figure.
        kel::App theApp;
        const double openMs = ms(Clock::now() - t0);
        app = &theApp;
        {
            // Opening the store in this process (schema check, upgrades, sale-line backfill, seed).
            Figure f{"Proses", "App dibuat dalam proses (membuka database)"};
            f.hasFloor = false;
            f.app.p50 = f.app.p95 = openMs;
            f.app.n = 1;
            // A failed opening is recorded on the row. The benchmark still runs, and each
            // operation then fails its own figure.
            if (auto s = theApp.db(); !s) {
                // Every operation will answer this error; the figures record it instead of times.
                f.missing = "gagal: " + s.error().msg;
                say("database tidak terbuka: " + s.error().msg);
            }
            openFigure = f;
        }
        say(fmt::format("App dibuat dalam {:.0f} ms; mulai mengukur", openMs));

        // An empty --only runs every group. Otherwise the name must match exactly.
        auto group = [&](const char* name) { return o.only.empty() || o.only == name; };
        if (group("Kasir")) benchCheckout(o);
        if (group("Produk")) benchLookups(o);
        if (group("Laporan")) benchReports(o, periods);
        if (group("Ekspor")) benchExports(o);
        // Pushed even when --only excludes the Proses group.
        figures.push_back(openFigure);
        if (group("Proses")) benchProcess(o);

        std::string header = fmt::format(
            "Data: {} | produk {}, pelanggan {}, penjualan {}, baris penjualan {}, mutasi stok {}, pembelian {}\n"
            "Server: MariaDB {} (buffer pool {} MB) | inti CPU: {} | periode: bulan {} s.d. {}, tahun {} s.d. {}\n",
            marker, counts.at(0, 0), counts.at(0, 1), counts.at(0, 2), counts.at(0, 3), counts.at(0, 4), counts.at(0, 5),
            version.at(0, 0), version.i64(0, 1) >> 20, std::thread::hardware_concurrency(), periods.monthFrom,
            periods.monthTo, periods.yearFrom, periods.yearTo);
        std::fprintf(out, "%s\n", header.c_str());
        printTable(out);
        std::fflush(out);
        if (!o.out.empty()) {
            FILE* f = std::fopen(o.out.c_str(), "w");
            if (f) {
                std::time_t now = std::time(nullptr);
                char when[64];
                // The file's timestamp is in UTC.
                std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
                std::fprintf(f, "# Hasil benchmark\n\nDiukur %s dengan:\n\n    %s\n\n%s\n", when, o.command.c_str(),
                             header.c_str());
                printTable(f);
                std::fclose(f);
            }
        }
        // Cleared before theApp goes out of scope, so no later call can use a destroyed App.
        app = nullptr;
        std::filesystem::remove_all(dataDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
