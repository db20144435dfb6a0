// Fills a database with a large, realistic shop for the benchmarks: products with barcodes,
// categories and level prices, customers in a three-level region tree, five years of sales with
// their lines, stock ledger rows and points, purchases received into stock with their payments.
//
// The schema comes from the program itself (OpenStore). Rows are produced by a seeded generator
// in time order, so a given seed and scale always give the same database, and are bulk loaded
// with LOAD DATA LOCAL INFILE straight from memory. When the database already carries the marker
// of a finished run with the same parameters, nothing is done.
//
//   kelgen --port N [--host H] [--user U] [--password P] [--db NAME] [--scale 1] [--seed 20261215]
//          [--end 2026-12-15] [--force]
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "rawsql.hpp"
#include "schema/ringkasan.hpp"
#include "schema/store.hpp"

using namespace kelbench;

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers: xoshiro256** seeded through splitmix64, so the stream depends on the seed only.
struct Rng {
    // The four state words, filled by the constructor and advanced by next.
    uint64_t s[4];
    // Each word is the next splitmix64 output drawn from the running seed, so equal seeds give
    // equal streams.
    explicit Rng(uint64_t seed) {
        for (auto& x : s) {
            seed += 0x9e3779b97f4a7c15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            x = z ^ (z >> 31);
        }
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    // The output is computed from s[1] before the state is mixed. The xor, shift and rotate steps
    // then advance all four words.
    uint64_t next() {
        uint64_t r = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return r;
    }
    // The top 53 bits scaled by 2^-53, giving a double in [0, 1).
    double uni() { return double(next() >> 11) * 0x1.0p-53; }
    // Inclusive at both ends through a modulo, so range(2, 3) gives 2 or 3. hi must not be below
    // lo.
    int64_t range(int64_t lo, int64_t hi) { return lo + int64_t(next() % uint64_t(hi - lo + 1)); }  // inclusive
    bool chance(double p) { return uni() < p; }
    // A uniform element of v. v must not be empty, since the index is taken modulo its size.
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }
};

// Sampling by weight: cumulative sums and a binary search.
struct Weighted {
    // Running totals of the weights, so {1, 3} gives {1, 4}.
    std::vector<double> cum;
    void build(const std::vector<double>& w) {
        cum.resize(w.size());
        double acc = 0;
        for (size_t i = 0; i < w.size(); ++i) cum[i] = (acc += w[i]);
    }
    // A uniform point in [0, total) lands at the first running total above it. With {1, 4}, 2.5
    // gives index 1, which happens three times in four. build must have run with at least one
    // weight.
    size_t draw(Rng& r) const {
        double x = r.uni() * cum.back();
        return size_t(std::upper_bound(cum.begin(), cum.end(), x) - cum.begin());
    }
};

// ---------------------------------------------------------------------------------------------
// Calendar arithmetic on day numbers (days since 1970-01-01), local wall-clock time.
int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    // Counts years from March so the leap day falls at the end of a year, then works in 400-year
    // eras of 146097 days. The final offset makes 1970-01-01 day 0. Example: 1970-03-01 gives 59
    // (31 + 28).
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}
// The inverse of daysFromCivil, also valid for days before 1970: day 59 gives 1970-03-01.
void civilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int(yoe) + int(era) * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}
std::string dateText(int64_t day) {
    int y;
    unsigned m, d;
    civilFromDays(day, y, m, d);
    return fmt::format("{:04}-{:02}-{:02}", y, m, d);
}
std::string dateCompact(int64_t day) {
    int y;
    unsigned m, d;
    civilFromDays(day, y, m, d);
    return fmt::format("{:04}{:02}{:02}", y, m, d);
}
// A timestamp in seconds since 1970-01-01 00:00 local time.
std::string timeText(int64_t t) {
    // Splits seconds into a day number and seconds of the day: 59 × 86400 + 3661 gives 1970-03-01
    // 01:01:01. The generator treats every timestamp as local wall time, with no zone conversion.
    int64_t day = t / 86400, s = t % 86400;
    return fmt::format("{} {:02}:{:02}:{:02}", dateText(day), s / 3600, (s / 60) % 60, s % 60);
}
// Accepts YYYY-MM-DD with a month from 1 to 12 and a day from 1 to 31. Anything else, or text from
// which sscanf cannot read three fields, returns false.
bool parseDate(const std::string& s, int64_t& day) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(s.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    day = daysFromCivil(y, m, d);
    return true;
}
int weekday(int64_t day) { return int((day % 7 + 11) % 7); }  // 0 = Monday (1970-01-01 was a Thursday)

// Money as text for a TSV cell: whole rupiah print without a fraction.
std::string num(double v) { return fmt::format("{}", v); }

// ---------------------------------------------------------------------------------------------
// Bulk loading: rows are collected as tab-separated text and handed to the server with
// LOAD DATA LOCAL INFILE, read from memory through Connector/C's infile callbacks.
struct InfileSource {
    // Points at the Loader's buffer. pos is the read position within it.
    const std::string* buf = nullptr;
    size_t pos = 0;
};
// Rewinds the source and hands it to the read and error callbacks through ptr. The file name is
// ignored, so the name written in the LOAD DATA statement only reaches this callback.
int infileInit(void** ptr, const char*, void* userdata) {
    auto* src = static_cast<InfileSource*>(userdata);
    src->pos = 0;
    *ptr = src;
    return 0;
}
// Copies up to len bytes from the current position. Returning 0 at the end of the buffer ends the
// upload.
int infileRead(void* ptr, char* out, unsigned int len) {
    auto* src = static_cast<InfileSource*>(ptr);
    size_t n = std::min<size_t>(len, src->buf->size() - src->pos);
    std::memcpy(out, src->buf->data() + src->pos, n);
    src->pos += n;
    return int(n);
}
void infileEnd(void*) {}
// Writes a fixed message into the client's buffer, truncated to len by snprintf.
int infileError(void*, char* msg, unsigned int len) {
    std::snprintf(msg, len, "infile");
    return 0;
}

// Collects TSV rows for one table and sends them in batches of about flushBytes. It has no
// destructor, so rows still pending when it goes away are never sent, and each use ends with
// flush.
class Loader {
public:
    Loader(RawConn& c, std::string table, std::string columns, size_t flushBytes = 32u << 20)
        : c_(c), table_(std::move(table)), columns_(std::move(columns)), flushBytes_(flushBytes) {
        // Reserves one extra megabyte beyond the threshold, because a flush happens only after a
        // row has pushed the buffer past flushBytes.
        buf_.reserve(flushBytes_ + (1u << 20));
    }
    // Appends one row; cells must hold no tab, newline or backslash (NULL is written as \N).
    template <class... A>
    void row(fmt::format_string<A...> f, A&&... a) {
        fmt::format_to(std::back_inserter(buf_), f, std::forward<A>(a)...);
        buf_.push_back('\n');
        ++pending_;
        // With the 32 MiB default, the first row that takes the buffer to 32 MiB or beyond
        // triggers a flush.
        if (buf_.size() >= flushBytes_) flush();
    }
    void flush() {
        // An empty batch issues no LOAD DATA.
        if (pending_ == 0) return;
        InfileSource src{&buf_, 0};
        // The handler is registered before each statement with a pointer to the stack-local src.
        // That source lives only for this call, and the statement runs within it.
        mysql_set_local_infile_handler(c_.handle(), infileInit, infileRead, infileEnd, infileError, &src);
        uint64_t n = c_.exec(fmt::format("LOAD DATA LOCAL INFILE 'kelgen.tsv' INTO TABLE {} CHARACTER SET utf8mb4 "
                                         "FIELDS TERMINATED BY '\\t' LINES TERMINATED BY '\\n' ({})",
                                         table_, columns_));
        // The affected-row count must equal the number of rows sent. A mismatch throws an SqlError
        // with code 0, naming the table and both counts.
        if (n != pending_)
            throw SqlError(0, fmt::format("{}: {} baris dikirim, {} baris masuk", table_, pending_, n));
        // Warnings are reported once per Loader, the first three only. Later batches with warnings
        // print nothing.
        if (unsigned w = mysql_warning_count(c_.handle()); w > 0 && !warned_) {
            warned_ = true;
            auto rows = c_.query("SHOW WARNINGS LIMIT 3");
            for (auto& r : rows.rows) std::fprintf(stderr, "peringatan %s: %s\n", table_.c_str(), r.at(2).c_str());
        }
        // Moves the rows from pending to total and empties the buffer, which keeps its capacity.
        total_ += pending_;
        pending_ = 0;
        buf_.clear();
    }
    // Includes rows not yet flushed.
    uint64_t total() const { return total_ + pending_; }

private:
    RawConn& c_;
    std::string table_, columns_;
    size_t flushBytes_;
    std::string buf_;
    uint64_t pending_ = 0, total_ = 0;
    bool warned_ = false;
};

// ---------------------------------------------------------------------------------------------
// The catalogue's vocabulary.
struct Noun {
    const char* nama;
    const char* satuan;
    double lo, hi;  // purchase price range
};
struct Category {
    const char* nama;
    std::vector<Noun> nouns;
    std::vector<const char*> varian;
    std::vector<const char*> ukuran;
};

// Built on the first call and shared afterwards. A category's index here is also its index in
// katIds_ after makeCategories.
const std::vector<Category>& categories() {
    static const std::vector<Category> c = {
        {"Minuman",
         {{"Kopi Bubuk", "Pcs", 8000, 45000}, {"Kopi Instan", "Pack", 9000, 30000}, {"Kopi Susu", "Botol", 4000, 12000},
          {"Teh Celup", "Pack", 4000, 15000}, {"Teh Botol", "Botol", 3000, 7000}, {"Air Mineral", "Botol", 2000, 6000},
          {"Minuman Isotonik", "Botol", 4000, 9000}, {"Sirup", "Botol", 12000, 30000}, {"Jus Buah", "Kotak", 5000, 18000}},
         {"Original", "Melati", "Jeruk", "Apel", "Leci", "Gula Aren", "Robusta", "Arabika", "Moka", "Tanpa Gula"},
         {"200 ml", "250 ml", "330 ml", "350 ml", "600 ml", "1 L", "1,5 L", "165 g", "10 x 20 g"}},
        {"Susu & Olahan",
         {{"Susu UHT", "Kotak", 4000, 22000}, {"Susu Kental Manis", "Kaleng", 9000, 14000},
          {"Susu Bubuk", "Pack", 35000, 160000}, {"Yoghurt", "Botol", 6000, 25000}, {"Keju Cheddar", "Pcs", 15000, 45000},
          {"Mentega", "Pcs", 8000, 30000}},
         {"Full Cream", "Cokelat", "Stroberi", "Vanila", "Rendah Lemak", "Plain"},
         {"125 ml", "200 ml", "1 L", "370 g", "400 g", "800 g", "165 g"}},
        {"Makanan Instan",
         {{"Mi Goreng", "Pcs", 2500, 4000}, {"Mi Kuah", "Pcs", 2300, 3800}, {"Bihun Instan", "Pcs", 2500, 4500},
          {"Bubur Instan", "Pcs", 3500, 9000}, {"Sup Krim", "Pack", 6000, 15000}},
         {"Rasa Ayam Bawang", "Rasa Soto", "Rasa Kari", "Rasa Rendang", "Pedas", "Original", "Rasa Sapi"},
         {"65 g", "75 g", "80 g", "85 g", "5 x 80 g"}},
        {"Makanan Ringan",
         {{"Keripik Kentang", "Pcs", 5000, 20000}, {"Keripik Singkong", "Pcs", 4000, 15000}, {"Biskuit", "Pcs", 3000, 25000},
          {"Wafer", "Pcs", 2000, 15000}, {"Kacang Goreng", "Pcs", 5000, 20000}, {"Cokelat Batang", "Pcs", 5000, 30000},
          {"Permen", "Pack", 3000, 12000}, {"Kerupuk", "Pack", 5000, 18000}},
         {"Balado", "Keju", "Original", "Rumput Laut", "Cokelat", "Kelapa", "Susu", "Pedas Manis"},
         {"35 g", "68 g", "100 g", "150 g", "250 g", "10 x 8 g"}},
        {"Bahan Pokok",
         {{"Beras", "Karung", 55000, 80000}, {"Gula Pasir", "Pcs", 14000, 18000}, {"Minyak Goreng", "Botol", 15000, 40000},
          {"Tepung Terigu", "Pcs", 10000, 16000}, {"Garam", "Pcs", 2000, 6000}, {"Telur Ayam", "Kg", 24000, 32000}},
         {"Premium", "Medium", "Pandan Wangi", "Rojolele", "Serbaguna", "Protein Tinggi", "Beryodium"},
         {"1 kg", "2 kg", "5 kg", "10 kg", "1 L", "2 L", "500 g"}},
        {"Bumbu Dapur",
         {{"Kecap Manis", "Botol", 5000, 25000}, {"Saus Sambal", "Botol", 5000, 20000}, {"Saus Tomat", "Botol", 5000, 18000},
          {"Bumbu Instan", "Sachet", 2000, 8000}, {"Penyedap Rasa", "Pack", 2000, 12000}, {"Merica Bubuk", "Sachet", 1500, 8000},
          {"Santan Kemasan", "Kotak", 3000, 9000}},
         {"Ekstra Pedas", "Original", "Asli", "Nasi Goreng", "Rendang", "Opor", "Ayam"},
         {"20 g", "65 ml", "135 ml", "220 ml", "275 ml", "600 ml"}},
        {"Makanan Kaleng",
         {{"Sarden", "Kaleng", 9000, 25000}, {"Kornet Sapi", "Kaleng", 15000, 35000}, {"Buah Kaleng", "Kaleng", 15000, 40000},
          {"Ikan Tuna", "Kaleng", 12000, 30000}},
         {"Saus Tomat", "Saus Cabai", "Dalam Minyak", "Koktail", "Leci", "Original"},
         {"155 g", "198 g", "340 g", "425 g", "565 g"}},
        {"Roti & Kue",
         {{"Roti Tawar", "Pcs", 10000, 20000}, {"Roti Manis", "Pcs", 3000, 9000}, {"Bolu Gulung", "Pcs", 15000, 35000},
          {"Selai Roti", "Botol", 12000, 35000}},
         {"Kupas", "Gandum", "Cokelat", "Keju", "Srikaya", "Stroberi", "Pandan"},
         {"200 g", "350 g", "400 g", "500 g", "1 pcs"}},
        {"Perawatan Tubuh",
         {{"Sabun Mandi", "Pcs", 3000, 25000}, {"Sampo", "Botol", 10000, 45000}, {"Pasta Gigi", "Pcs", 6000, 25000},
          {"Sikat Gigi", "Pcs", 4000, 20000}, {"Deodoran", "Pcs", 12000, 40000}, {"Losion Tubuh", "Botol", 15000, 50000},
          {"Pembersih Wajah", "Pcs", 15000, 60000}},
         {"Lidah Buaya", "Mint", "Lavender", "Sereh", "Anti Ketombe", "Lembut", "Segar", "Herbal"},
         {"70 ml", "85 g", "110 g", "170 ml", "190 g", "340 ml", "450 ml"}},
        {"Kebersihan Rumah",
         {{"Deterjen Bubuk", "Pack", 5000, 40000}, {"Deterjen Cair", "Pouch", 10000, 35000},
          {"Sabun Cuci Piring", "Pouch", 5000, 20000}, {"Pewangi Pakaian", "Pouch", 5000, 25000},
          {"Pembersih Lantai", "Pouch", 8000, 25000}, {"Tisu Wajah", "Pack", 8000, 20000}, {"Tisu Gulung", "Pack", 10000, 35000},
          {"Kantong Sampah", "Pack", 6000, 20000}},
         {"Lemon", "Jeruk Nipis", "Pinus", "Bunga", "Lavender", "Anti Bakteri", "Lembut"},
         {"400 ml", "650 ml", "800 g", "1,8 kg", "250 Lembar", "10 Gulung"}},
        {"Bayi & Anak",
         {{"Popok Bayi", "Pack", 25000, 120000}, {"Bedak Bayi", "Pcs", 8000, 25000}, {"Minyak Telon", "Botol", 10000, 40000},
          {"Tisu Basah", "Pack", 6000, 20000}},
         {"Ukuran S", "Ukuran M", "Ukuran L", "Ukuran XL", "Lembut", "Wangi"},
         {"60 ml", "100 g", "20 pcs", "30 pcs", "50 Lembar"}},
        {"Alat Tulis",
         {{"Buku Tulis", "Pcs", 2500, 10000}, {"Pulpen", "Pcs", 1500, 8000}, {"Pensil", "Pcs", 1000, 5000},
          {"Penghapus", "Pcs", 1000, 4000}, {"Spidol", "Pcs", 4000, 12000}, {"Lem Kertas", "Pcs", 2000, 8000}},
         {"Hitam", "Biru", "Merah", "2B", "HB", "Permanen", "Bergaris"},
         {"38 Lembar", "58 Lembar", "1 pcs", "12 pcs", "25 ml"}},
        {"Rokok & Korek",
         {{"Korek Api", "Pcs", 1500, 5000}, {"Kertas Linting", "Pack", 2000, 6000}},
         {"Gas", "Kayu", "Elektrik"},
         {"1 pcs", "10 pcs", "50 Lembar"}},
        {"Frozen Food",
         {{"Nugget Ayam", "Pack", 20000, 55000}, {"Sosis Sapi", "Pack", 15000, 50000}, {"Bakso Sapi", "Pack", 20000, 60000},
          {"Kentang Beku", "Pack", 20000, 45000}, {"Es Krim", "Pcs", 3000, 45000}},
         {"Original", "Keju", "Pedas", "Cokelat", "Vanila", "Stroberi"},
         {"250 g", "500 g", "1 kg", "700 ml", "1,5 L"}},
    };
    return c;
}

// All lowercase ASCII. brandName capitalises by shifting the first letter, which needs it to be
// lowercase.
const char* const kSyllables[] = {"ba", "bi", "bu", "da", "di", "du", "ja", "jo", "ka", "ki", "ku", "la", "li", "lu",
                                  "ma", "mi", "mu", "na", "ni", "nu", "pa", "pi", "ra", "ri", "ru", "sa", "si", "su",
                                  "ta", "ti", "tu", "wa", "wi", "ya", "yu", "ga", "go", "ha", "ho", "se", "to", "ro"};

// Two or three syllables with the first letter capitalised, so ka, ri and sa give Karisa.
std::string brandName(Rng& r) {
    int n = int(r.range(2, 3));
    std::string b;
    for (int i = 0; i < n; ++i) b += kSyllables[r.next() % std::size(kSyllables)];
    b[0] = char(b[0] - 'a' + 'A');
    return b;
}

const char* const kDepan[] = {"Agus", "Budi", "Citra", "Dewi", "Eko", "Fitri", "Gilang", "Hendra", "Indah", "Joko",
                              "Kartika", "Lestari", "Made", "Nur", "Oki", "Putri", "Rahmat", "Sri", "Taufik", "Umi",
                              "Wahyu", "Yanti", "Zainal", "Ayu", "Bambang", "Dian", "Fajar", "Hadi", "Intan", "Rudi"};
const char* const kBelakang[] = {"Santoso", "Wijaya", "Saputra", "Hidayat", "Lestari", "Pratama", "Kusuma", "Nugroho",
                                 "Siregar", "Harahap", "Sitompul", "Wibowo", "Susanti", "Rahayu", "Setiawan",
                                 "Gunawan", "Purnomo", "Halim", "Tanjung", "Permata"};
const char* const kJalan[] = {"Merdeka", "Sudirman", "Diponegoro", "Gatot Subroto", "Ahmad Yani", "Pahlawan",
                              "Melati", "Mawar", "Kenanga", "Cempaka", "Veteran", "Pemuda", "Kartini", "Hasanuddin"};
const char* const kProvinsi[] = {"Jawa Barat", "Jawa Tengah", "Jawa Timur", "Banten", "DKI Jakarta", "DI Yogyakarta"};
// sale uses only indices 0 to 3.
const char* const kKasir[] = {"Sari", "Dewi", "Rina", "Budi", "Andi", "Tono"};

// ---------------------------------------------------------------------------------------------
struct Options {
    ServerAddr addr;
    // Multiplies every row count through scaled(). The minimums keep very small scales workable.
    double scale = 1.0;
    uint64_t seed = 20261215;
    // The last simulated day, as YYYY-MM-DD.
    std::string end = "2026-12-15";
    int years = 5;
    bool force = false;
};

struct Prod {
    std::string kode, barcode, nama, satuan;
    int64_t kategoriId = 0;
    // stok is the running balance during simulation, and is written to produk only afterwards.
    double beli = 0, jual = 0, stok = 0, stokMin = 0;
    double rate = 0;        // expected units sold per day
    double hargaLevel = 0;  // price at the customer's price level (0: none)
    // onOrder means a purchase for the product is queued or on its way, so stockChange will not
    // queue it again.
    bool aktif = true, levelPrice = false, onOrder = false;
};

struct Cust {
    int64_t id = 0;
    std::string kode, nama;
    int lvl = 0;  // index into the customer levels
    int64_t wilayahId = 0;
    // Points earned during simulation, written with the customer afterwards.
    double poin = 0;
};

struct CustLevel {
    int64_t id = 0;
    std::string kode;
    // diskon is a percentage off the subtotal, and multiplier scales earned points.
    double diskon = 0, multiplier = 1;
    // The price level this customer level buys at, or 0 when it has none.
    int64_t hargaLevelId = 0;
};

struct PendingReceipt {
    // Receipt time in seconds, one day after the order.
    int64_t time;
    std::string id;
    std::vector<std::pair<size_t, double>> lines;  // product index, quantity
};

// The identity of a finished run, stored in settings. Any change of scale, seed, end or years
// gives a different text, so inspect treats the data as belonging to another run.
std::string marker(const Options& o) {
    return fmt::format("kelgen v1 scale={} seed={} end={} years={}", o.scale, o.seed, o.end, o.years);
}

// Rounds full × scale and raises it to at least minimum: 200000 at scale 0.001 gives 200, and at
// 0.0001 gives 20 and therefore 60.
int64_t scaled(double full, double scale, int64_t minimum) {
    return std::max<int64_t>(minimum, int64_t(std::llround(full * scale)));
}

class Generator {
public:
    explicit Generator(const Options& o) : o_(o), rng_(o.seed) {}

    // The order matters. readSeeded sets the dates and levels that everything else uses.
    // Categories, regions and suppliers come before the products and customers that refer to them.
    // produk and pelanggan are written only after simulate, because it changes stock and points.
    void run() {
        auto t0 = std::chrono::steady_clock::now();
        c_.open(o_.addr, true, 0);
        // No statement time limit, and foreign key and unique checks are switched off for this
        // session's bulk loads, so the order in which tables are loaded does not matter.
        c_.exec("SET SESSION max_statement_time = 0");
        c_.exec("SET SESSION foreign_key_checks = 0");
        c_.exec("SET SESSION unique_checks = 0");
        readSeeded();
        makeCategories();
        makeRegions();
        makeSuppliers();
        makeProducts();
        makeCustomers();
        simulate();
        writeProducts();
        writeCustomers();
        // Refreshes statistics for the largest tables after the bulk loads.
        for (const char* t : {"produk", "pelanggan", "penjualan", "penjualan_item", "mutasi_stok", "pembelian",
                              "pembelian_item", "harga_level", "mutasi_poin"})
            c_.query(fmt::format("ANALYZE TABLE {}", t));
        // The marker is written last, so a run that fails anywhere earlier leaves no marker and
        // inspect reports the data as Other.
        c_.exec(fmt::format("INSERT INTO settings (k, v) VALUES ('bench_data', {}) "
                            "ON DUPLICATE KEY UPDATE v = VALUES(v)",
                            c_.lit(marker(o_))));
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "selesai dalam %.1f s\n", secs);
    }

private:
    void log(const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); }

    // New ids continue after the rows the database already holds, such as first-run data. An empty
    // table gives 0.
    int64_t maxId(const char* table) {
        auto r = c_.query(fmt::format("SELECT COALESCE(MAX(id),0) FROM {}", table));
        return r.i64(0, 0);
    }

    void readSeeded() {
        auto lh = c_.query("SELECT id, kode FROM level_harga");
        // Maps price level code to id. At least two entries are needed, otherwise the check below
        // throws.
        for (auto& r : lh.rows) levelHarga_[r[1]] = std::strtoll(r[0].c_str(), nullptr, 10);
        auto lp = c_.query("SELECT id, kode, diskon_persen, poin_multiplier, COALESCE(harga_level_id,0) FROM "
                           "level_pelanggan WHERE aktif = 1 ORDER BY urutan, kode");
        // Active customer levels in urutan order. A customer's lvl is an index into this list.
        for (auto& r : lp.rows)
            custLevels_.push_back({std::strtoll(r[0].c_str(), nullptr, 10), r[1], std::strtod(r[2].c_str(), nullptr),
                                   std::strtod(r[3].c_str(), nullptr), std::strtoll(r[4].c_str(), nullptr, 10)});
        if (levelHarga_.size() < 2 || custLevels_.empty()) throw SqlError(0, "level harga / level pelanggan bawaan tidak ada");
        if (!parseDate(o_.end, endDay_)) throw SqlError(0, "tanggal --end tidak sah: " + o_.end);
        // years × 365.25 days, rounded, counted back so that endDay is the last of them. Five
        // years give 1826 days, so startDay = endDay - 1825.
        startDay_ = endDay_ - int64_t(std::llround(365.25 * o_.years)) + 1;
        // 07:00 on the first day, used as created_at for master data.
        startTime_ = startDay_ * 86400 + 7 * 3600;
    }

    void makeCategories() {
        Loader l(c_, "kategori", "id, kode, nama, created_at");
        int64_t id = maxId("kategori");
        const std::string created = timeText(startTime_);
        for (const auto& k : categories()) {
            std::string kode;
            // Builds the code from the name: spaces become underscores, & becomes N and letters
            // are upper-cased, so Susu & Olahan becomes SUSU_N_OLAHAN.
            for (char ch : std::string(k.nama)) kode += ch == ' ' ? '_' : (ch == '&' ? 'N' : char(std::toupper(ch)));
            // Consecutive ids after the current maximum, in categories() order.
            katIds_.push_back(++id);
            l.row("{}\t{}\t{}\t{}", id, kode, k.nama, created);
        }
        l.flush();
    }

    void makeRegions() {
        Loader l(c_, "wilayah", "id, kode, nama, level, parent_id, created_at");
        int64_t id = maxId("wilayah");
        const std::string created = timeText(startTime_);
        // Six provinces with eight cities or regencies each and ten districts each: 6 + 48 + 480 =
        // 534 rows, coded W01, W0101 and W010101 by position.
        int kota = 8, kec = 10;
        for (size_t p = 0; p < std::size(kProvinsi); ++p) {
            int64_t pid = ++id;
            // Level 1 rows have no parent, written as \N.
            l.row("{}\tW{:02}\t{}\t1\t\\N\t{}", pid, p + 1, kProvinsi[p], created);
            for (int k = 0; k < kota; ++k) {
                int64_t kid = ++id;
                // Every third city index (0, 3, 6) is named Kota, and the others Kabupaten.
                std::string nama = fmt::format("{} {}", k % 3 == 0 ? "Kota" : "Kabupaten", brandName(rng_));
                l.row("{}\tW{:02}{:02}\t{}\t2\t{}\t{}", kid, p + 1, k + 1, nama, pid, created);
                wilayah2_.push_back(kid);
                for (int d = 0; d < kec; ++d) {
                    int64_t did = ++id;
                    l.row("{}\tW{:02}{:02}{:02}\tKecamatan {}\t3\t{}\t{}", did, p + 1, k + 1, d + 1, brandName(rng_), kid,
                          created);
                    wilayah3_.push_back(did);
                }
            }
            wilayah1_.push_back(pid);
        }
        l.flush();
    }

    void makeSuppliers() {
        Loader l(c_, "supplier", "id, kode, nama, telp, alamat, created_at");
        int64_t id = maxId("supplier");
        const std::string created = timeText(startTime_);
        const char* kind[] = {"Distribusi", "Niaga", "Sentosa", "Abadi", "Makmur"};
        // Sixty suppliers with codes SPL-0001 onward. Their names cycle through the five kinds in
        // turn.
        for (int i = 0; i < 60; ++i) {
            ++id;
            std::string nama = fmt::format("PT {} {}", brandName(rng_), kind[i % 5]);
            l.row("{}\tSPL-{:04}\t{}\t021{:07}\tJl. {} No. {}\t{}", id, i + 1, nama, rng_.range(1000000, 9999999),
                  kJalan[rng_.next() % std::size(kJalan)], rng_.range(1, 200), created);
            suppliers_.push_back({id, nama});
        }
        l.flush();
    }

    void makeProducts() {
        // 200000 products and 4000 brands at scale 1, with at least 60 and 40.
        const int64_t n = scaled(200000, o_.scale, 60);
        const int64_t nBrands = scaled(4000, o_.scale, 40);
        std::vector<std::string> brands;
        for (int64_t i = 0; i < nBrands; ++i) brands.push_back(brandName(rng_));
        prods_.resize(size_t(n));
        // Barcodes: a fixed prefix, a scrambled running number (unique) and the EAN-13 check digit.
        for (int64_t i = 0; i < n; ++i) {
            Prod& p = prods_[size_t(i)];
            size_t ci = rng_.next() % categories().size();
            const Category& k = categories()[ci];
            const Noun& nn = k.nouns[rng_.next() % k.nouns.size()];
            // The product at index n/3 always gets the brand Qirana and stays active. No syllable
            // contains q, so no drawn brand can spell it, and this is the only name with that
            // word.
            std::string brand = (i == n / 3) ? std::string("Qirana") : brands[rng_.next() % brands.size()];
            // BRG000001 onward, unique by index.
            p.kode = fmt::format("BRG{:06}", i + 1);
            p.nama = fmt::format("{} {} {} {}", nn.nama, brand, k.varian[rng_.next() % k.varian.size()],
                                 k.ukuran[rng_.next() % k.ukuran.size()]);
            p.satuan = nn.satuan;
            p.kategoriId = katIds_[ci];
            // Log-uniform between the noun's lo and hi, rounded to 100.
            double beli = std::exp(std::log(nn.lo) + rng_.uni() * (std::log(nn.hi) - std::log(nn.lo)));
            p.beli = std::round(beli / 100) * 100;
            // The sale price is 1.08 to 1.30 times cost, rounded to 500: a cost of 3000 at 1.1
            // gives 3300, which rounds to 3500. If rounding brings it to cost or below, cost + 500
            // is used instead.
            p.jual = std::round(p.beli * (1.08 + rng_.uni() * 0.22) / 500) * 500;
            if (p.jual <= p.beli) p.jual = p.beli + 500;
            // 95% of products get a barcode. The others keep an empty text.
            if (rng_.chance(0.95)) {
                uint64_t body = (uint64_t(i) * 387420489ULL + 12345) % 1000000000ULL;
                std::string digits = fmt::format("899{:09}", body);
                int sum = 0;
                // Check digit: weights 1 and 3 alternate over the twelve digits, then (10 - sum
                // mod 10) mod 10 is taken. For i = 0 the body is 000012345, the weighted sum of
                // 899000012345 is 77, and the check digit is 3.
                for (size_t d = 0; d < 12; ++d) sum += (digits[d] - '0') * (d % 2 ? 3 : 1);
                p.barcode = digits + char('0' + (10 - sum % 10) % 10);
            }
            p.aktif = rng_.chance(0.97) || i == n / 3;
            p.levelPrice = rng_.chance(0.10);
        }
        // Popularity: a few products sell every day, most sell rarely.
        std::vector<size_t> rank(static_cast<size_t>(n));
        std::iota(rank.begin(), rank.end(), 0);
        // Shuffles the ranks so popularity is unrelated to code order. Rank r weighs
        // 1/(r+30)^0.95, so rank 0 weighs about four times rank 100.
        for (size_t i = rank.size(); i > 1; --i) std::swap(rank[i - 1], rank[rng_.next() % i]);
        std::vector<double> w(static_cast<size_t>(n));
        for (size_t r = 0; r < rank.size(); ++r) w[rank[r]] = 1.0 / std::pow(double(r) + 30.0, 0.95);
        prodPick_.build(w);
        const double days = double(endDay_ - startDay_ + 1);
        // Expected units per day, taking five lines per sale and about 1.5 units per line as sale
        // draws them, times the average number of sales per day.
        const double unitsPerDay = 1.5 * 5.0 * double(salesTotal()) / days;
        for (size_t i = 0; i < prods_.size(); ++i) {
            Prod& p = prods_[i];
            // The product's share of the total weight, turned into units per day.
            p.rate = unitsPerDay * w[i] / prodPick_.cum.back();
            // The reorder point: five days of sales, held between 3 and 60.
            p.stokMin = std::clamp(std::ceil(p.rate * 5), 3.0, 60.0);
            // Opening stock: 45 days of sales above the minimum, plus 0 to 12 extra.
            p.stok = std::ceil(p.rate * 45) + p.stokMin + double(rng_.range(0, 12));
        }
        log(fmt::format("produk: {}", n));
    }

    int64_t salesTotal() const { return scaled(1000000, o_.scale, 100); }

    void makeCustomers() {
        const int64_t n = scaled(5000, o_.scale, 30);
        int64_t id = maxId("pelanggan");
        std::vector<double> w;
        for (int64_t i = 0; i < n; ++i) {
            Cust c;
            c.id = ++id;
            c.kode = fmt::format("PLG-{:05}", i + 1);
            c.nama = fmt::format("{} {}", kDepan[rng_.next() % std::size(kDepan)], kBelakang[rng_.next() % std::size(kBelakang)]);
            double u = rng_.uni();
            // With at least three levels: 70% level 0, 25% level 1 and 5% level 2. With fewer,
            // everyone is level 0.
            c.lvl = custLevels_.size() >= 3 ? (u < 0.70 ? 0 : (u < 0.95 ? 1 : 2)) : 0;
            double v = rng_.uni();
            // 85% a district, 5% a city, 2% a province and 8% no region, written as \N.
            c.wilayahId = v < 0.85   ? rng_.pick(wilayah3_)
                          : v < 0.90 ? rng_.pick(wilayah2_)
                          : v < 0.92 ? rng_.pick(wilayah1_)
                                     : 0;
            custs_.push_back(std::move(c));
            // Earlier customers are drawn more often: customer 0 weighs about 2.6 times customer
            // 10.
            w.push_back(1.0 / std::pow(double(i) + 5.0, 0.8));
        }
        custPick_.build(w);
        log(fmt::format("pelanggan: {}", n));
    }

    // Five years of shop days in time order: purchases placed and received, sales rung up.
    void simulate() {
        Loader jual(c_, "penjualan",
                    "id, no, waktu, tanggal, kasir, shift, pelanggan_id, pelanggan_nama, metode, subtotal, diskon, ppn, "
                    "total, bayar, kembali, status, cara_bayar, jatuh_tempo, dibayar");
        Loader item(c_, "penjualan_item", "id, penjualan_id, kode, nama, satuan, harga, qty, disc, total, harga_beli");
        Loader mutasi(c_, "mutasi_stok", "id, waktu, tanggal, kode, delta, saldo, ref_type, ref_id, catatan");
        Loader piutang(c_, "pembayaran_piutang",
                       "id, penjualan_id, waktu, tanggal, jumlah, metode, catatan, created_at");
        Loader poin(c_, "mutasi_poin", "id, pelanggan_id, masuk, poin, ref_id, created_at");
        Loader beli(c_, "pembelian",
                    "id, no, waktu, tanggal, supplier_id, supplier_nama, status, subtotal, diskon, ppn, total, catatan, "
                    "cara_bayar, jatuh_tempo, dibayar, created_at");
        Loader beliItem(c_, "pembelian_item", "id, pembelian_id, kode, nama, satuan, harga, qty, disc, total");
        Loader hutang(c_, "pembayaran_hutang", "id, pembelian_id, waktu, tanggal, jumlah, metode, catatan, created_at");
        // Each table's ids continue after its current maximum. penjualan and pembelian use text
        // ids and need no counter.
        int64_t itemId = maxId("penjualan_item"), mutasiId = maxId("mutasi_stok"), piutangId = maxId("pembayaran_piutang");
        int64_t poinId = maxId("mutasi_poin"), beliItemId = maxId("pembelian_item"), hutangId = maxId("pembayaran_hutang");

        // Sales per day: growing over the years, busier at weekends.
        const int64_t days = endDay_ - startDay_ + 1;
        std::vector<double> dw(static_cast<size_t>(days));
        for (int64_t d = 0; d < days; ++d) {
            int wd = weekday(startDay_ + d);
            // Rises linearly from 0.7 to 1.3 across the period, is multiplied by 1.3 on days whose
            // weekday() is 5 or 6, and varies by ±10%.
            dw[size_t(d)] = (0.7 + 0.6 * double(d) / double(days)) * (wd >= 5 ? 1.3 : 1.0) * (0.9 + 0.2 * rng_.uni());
        }
        const int64_t total = salesTotal();
        double wsum = std::accumulate(dw.begin(), dw.end(), 0.0);
        std::vector<int64_t> perDay(static_cast<size_t>(days));
        int64_t given = 0;
        // Each day gets its floored share of the total.
        for (size_t d = 0; d < perDay.size(); ++d) given += perDay[d] = int64_t(double(total) * dw[d] / wsum);
        // The shortfall is spread one sale at a time from the first day onward, so the days add up
        // exactly to total.
        for (int64_t k = 0; given < total; ++k, ++given) perDay[size_t(k % days)]++;

        // Purchases: spread evenly over the period, received one day after ordering.
        const int64_t nBeli = scaled(20000, o_.scale, 5);
        // Seconds between purchase slots. Purchase k is placed at the middle of slot k.
        const double beliStep = double(days) * 86400.0 / double(nBeli);
        int64_t beliDone = 0;
        std::deque<size_t> reorder;
        std::deque<PendingReceipt> receipts;
        // The sale number runs across the whole period and never restarts at a new day, so ids
        // keep growing, as the checkout's numbering read expects.
        int64_t seq = 0, beliSeq = 0;
        const double ppnRate = 0.11;

        // Applies a change to the in-memory stock and writes a ledger row with the balance after
        // it. A sale that brings stock to the minimum or below queues the product for reorder
        // once.
        auto stockChange = [&](size_t pi, double delta, int64_t t, const std::string& refType, const std::string& refId,
                               const std::string& note) {
            Prod& p = prods_[pi];
            p.stok += delta;
            mutasi.row("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}", ++mutasiId, timeText(t), dateText(t / 86400), p.kode,
                       num(delta), num(p.stok), refType, refId, note);
            if (delta < 0 && p.stok <= p.stokMin && !p.onOrder) {
                p.onOrder = true;
                reorder.push_back(pi);
            }
        };
        // Receipts are queued in placement order and each arrives a fixed day later, so the front
        // of the queue is always the earliest.
        auto receiveUntil = [&](int64_t t) {
            while (!receipts.empty() && receipts.front().time <= t) {
                const PendingReceipt& r = receipts.front();
                for (auto [pi, qty] : r.lines) {
                    stockChange(pi, qty, r.time, "PEMBELIAN", r.id, "Terima pembelian " + r.id);
                    prods_[pi].onOrder = false;
                }
                receipts.pop_front();
            }
        };
        auto placePurchase = [&](int64_t t) {
            int64_t day = t / 86400;
            std::string id = fmt::format("PB-{}-{:04}", dateCompact(day), ++beliSeq);
            std::vector<std::pair<size_t, double>> lines;
            // Up to 150 queued products per purchase, oldest first. The rest wait for the next
            // purchase.
            while (!reorder.empty() && lines.size() < 150) {
                size_t pi = reorder.front();
                reorder.pop_front();
                // 40 days of sales, at least 12, rounded up to a multiple of 6. A rate of 2 per
                // day gives 80, which becomes 84.
                double qty = std::ceil(std::max(12.0, prods_[pi].rate * 40) / 6) * 6;
                lines.push_back({pi, qty});
            }
            // Adds popular products not already on order until the purchase has between 3 and 8
            // lines. A purchase that already has that many reorder lines gets no extras.
            for (int64_t extra = rng_.range(3, 8); int64_t(lines.size()) < extra;) {
                size_t pi = prodPick_.draw(rng_);
                if (prods_[pi].onOrder) continue;
                prods_[pi].onOrder = true;
                lines.push_back({pi, std::ceil(std::max(12.0, prods_[pi].rate * 40) / 6) * 6});
            }
            const auto& sup = suppliers_[rng_.next() % suppliers_.size()];
            double subtotal = 0;
            for (auto [pi, qty] : lines) {
                const Prod& p = prods_[pi];
                subtotal += p.beli * qty;
                beliItem.row("{}\t{}\t{}\t{}\t{}\t{}\t{}\t0\t{}", ++beliItemId, id, p.kode, p.nama, p.satuan, num(p.beli),
                             num(qty), num(p.beli * qty));
            }
            int64_t tReceive = t + 86400;
            // Only a purchase whose receipt day falls within the period is received.
            bool received = tReceive / 86400 <= endDay_;
            bool kredit = rng_.chance(0.35);
            double dibayar = 0;
            std::string jatuhTempo = "\\N";
            if (kredit) {
                int64_t due = day + 30;
                jatuhTempo = dateText(due);
                if (received) {
                    // Instalments after receipt; those due before the end of the period are paid off.
                    int parts = int(rng_.range(1, 3));
                    for (int k = 0; k < parts; ++k) {
                        // Instalments fall every 9 days after receipt, plus up to six hours. The
                        // loop stops at the first one past endDay, leaving dibayar below subtotal.
                        int64_t tp = tReceive + int64_t(k + 1) * 9 * 86400 + rng_.range(0, 6 * 3600);
                        if (tp / 86400 > endDay_) break;
                        // The last instalment takes the remainder: 100000 in three parts gives
                        // 33333, 33333 and 33334.
                        double amount = k + 1 == parts ? subtotal - dibayar : std::round(subtotal / parts);
                        dibayar += amount;
                        hutang.row("{}\t{}\t{}\t{}\t{}\tTRANSFER\tCicilan {}\t{}", ++hutangId, id, timeText(tp),
                                   dateText(tp / 86400), num(amount), k + 1, timeText(tp));
                    }
                }
            }
            // Discount and tax are 0, so the total equals the subtotal. A purchase that is not
            // received stays DRAFT.
            beli.row("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t0\t0\t{}\t\t{}\t{}\t{}\t{}", id, id, timeText(t), dateText(day),
                     sup.first, sup.second, received ? "DITERIMA" : "DRAFT", num(subtotal), num(subtotal),
                     kredit ? "KREDIT" : "TUNAI", jatuhTempo, num(dibayar), timeText(t));
            // Lines of a purchase that is never received leave onOrder, so they can be reordered,
            // and their stock is never added.
            if (received) receipts.push_back({tReceive, id, std::move(lines)});
            else
                for (auto [pi, qty] : lines) prods_[pi].onOrder = false;
        };

        std::vector<int> secs;
        std::vector<size_t> cart;
        for (int64_t d = 0; d < days; ++d) {
            const int64_t day = startDay_ + d;
            const std::string tanggal = dateText(day), compact = dateCompact(day);
            secs.resize(size_t(perDay[size_t(d)]));
            // Sale times fall between 07:00 and 21:59:59 and are sorted, so sales and ledger rows
            // are written in time order.
            for (auto& s : secs) s = int(rng_.range(7 * 3600, 22 * 3600 - 1));
            std::sort(secs.begin(), secs.end());
            for (int s : secs) {
                const int64_t t = day * 86400 + s;
                // Before each sale, every purchase whose slot has arrived is placed, after
                // receiving whatever arrived by then, so stock follows the timeline.
                while (beliDone < nBeli && double(startDay_) * 86400 + (double(beliDone) + 0.5) * beliStep <= double(t)) {
                    int64_t tb = int64_t(double(startDay_) * 86400 + (double(beliDone) + 0.5) * beliStep);
                    // Moves the slot time into office hours: a time of day of 50000 s gives 50000
                    // mod 28800 = 21200, so 09:00 plus that is 14:53:20.
                    tb = tb / 86400 * 86400 + 9 * 3600 + (tb % 86400) % (8 * 3600);  // office hours
                    receiveUntil(tb);
                    placePurchase(tb);
                    ++beliDone;
                }
                // Stock that arrived before this sale is added before the sale draws it down.
                receiveUntil(t);
                sale(t, tanggal, compact, ++seq, cart, jual, item, mutasi, piutang, poin, itemId, piutangId, poinId,
                     ppnRate, stockChange);
            }
            if (d % 365 == 364) log(fmt::format("tahun {} selesai: {} penjualan, {} baris", d / 365 + 1, seq, item.total()));
        }
        // Slots that fall after the last sale are placed at 20:00 on the last day. Their receipt
        // falls outside the period, so they stay DRAFT.
        while (beliDone < nBeli) {  // purchases left at the very end of the period
            placePurchase(endDay_ * 86400 + 20 * 3600);
            ++beliDone;
        }
        receiveUntil(endDay_ * 86400 + 86399);
        // Sends every batch still pending, since a Loader does not flush itself when it goes away.
        for (Loader* l : {&jual, &item, &mutasi, &piutang, &poin, &beli, &beliItem, &hutang}) l->flush();
        log(fmt::format("penjualan {}, baris {}, mutasi {}, pembelian {}, baris pembelian {}", jual.total(), item.total(),
                        mutasi.total(), beli.total(), beliItem.total()));
    }

    template <class StockFn>
    void sale(int64_t t, const std::string& tanggal, const std::string& compact, int64_t seq, std::vector<size_t>& cart,
              Loader& jual, Loader& item, Loader& mutasi, Loader& piutang, Loader& poin, int64_t& itemId,
              int64_t& piutangId, int64_t& poinId, double ppnRate, StockFn& stockChange) {
        (void)mutasi;
        // The same id form and running number that checkout builds.
        const std::string id = fmt::format("TRX-{}-{:04}", compact, seq);
        const std::string waktu = timeText(t);
        const int hour = int((t % 86400) / 3600);
        const std::string shift = kel::shiftForHour(hour);
        // Pagi shifts use cashiers 0 and 1 and other shifts 2 and 3, alternating by day number.
        const char* kasir = kKasir[(shift == "Pagi" ? 0 : 2) + (t / 86400) % 2];

        // 35% of sales have a customer, with earlier customers drawn more often.
        Cust* cust = rng_.chance(0.35) ? &custs_[custPick_.draw(rng_)] : nullptr;
        const CustLevel* lvl = cust ? &custLevels_[size_t(cust->lvl)] : nullptr;
        // The sum of two draws from 0 to 4 plus one, so the line count runs from 1 to 9 and peaks
        // at 5.
        int nLines = 1 + int(rng_.range(0, 4) + rng_.range(0, 4));  // 1..9, mean 5
        cart.clear();
        // Distinct products only. The minimum of 60 products keeps nine distinct draws possible.
        while (int(cart.size()) < nLines) {
            size_t pi = prodPick_.draw(rng_);
            if (std::find(cart.begin(), cart.end(), pi) == cart.end()) cart.push_back(pi);
        }
        double subtotal = 0;
        for (size_t pi : cart) {
            const Prod& p = prods_[pi];
            // 70% of lines have one unit, the rest 2 or 3.
            double qty = rng_.chance(0.7) ? 1 : double(rng_.range(2, 3));
            double harga = p.jual;
            // The level price applies only when the customer's level has a price level and the
            // product has level prices.
            if (lvl && lvl->hargaLevelId && p.levelPrice) harga = levelPrice(p, lvl->hargaLevelId);
            // 5% of lines get 5% off, rounded to 100: 3 × 12000 gives 1800.
            double disc = rng_.chance(0.05) ? std::round(harga * qty * 0.05 / 100) * 100 : 0;
            double lineTotal = harga * qty - disc;
            subtotal += lineTotal;
            item.row("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}", ++itemId, id, p.kode, p.nama, p.satuan, num(harga), num(qty),
                     num(disc), num(lineTotal), num(p.beli));
            stockChange(pi, -qty, t, "PENJUALAN", id, "Penjualan " + id);
        }
        // The level's percentage off the subtotal, rounded to whole rupiah.
        double diskon = lvl ? std::round(subtotal * lvl->diskon / 100) : 0;
        // Tax on the subtotal after discount: 100000 less 5000 gives 10450.
        double ppn = std::round((subtotal - diskon) * ppnRate);
        double total = subtotal - diskon + ppn;

        std::string metode = "TUNAI", caraBayar = "TUNAI", jatuhTempo = "\\N";
        double bayar = total, kembali = 0, dibayar = total;
        double u = rng_.uni();
        // One draw decides the payment. Customers with u below 0.03 buy on credit. Otherwise u
        // below 0.22 means QRIS and below 0.34 debit, so a walk-in with u below 0.03 pays by QRIS.
        if (cust && u < 0.03) {
            caraBayar = "KREDIT";
            // Half of credit sales pay a 30% deposit, rounded to 1000, and the rest pay nothing up
            // front.
            bayar = rng_.chance(0.5) ? std::round(total * 0.3 / 1000) * 1000 : 0;
            dibayar = bayar;
            int64_t due = t / 86400 + 30;
            jatuhTempo = dateText(due);
            if (bayar > 0)
                piutang.row("{}\t{}\t{}\t{}\t{}\tTUNAI\tDP penjualan {}\t{}", ++piutangId, id, waktu, tanggal, num(bayar), id,
                            waktu);
            // Settlement 10 to 40 days later, recorded only when it falls within the period.
            int64_t tp = t + int64_t(rng_.range(10, 40)) * 86400;
            if (tp / 86400 <= endDay_ && total > bayar) {
                piutang.row("{}\t{}\t{}\t{}\t{}\tTRANSFER\tPelunasan\t{}", ++piutangId, id, timeText(tp),
                            dateText(tp / 86400), num(total - bayar), timeText(tp));
                dibayar = total;
            }
        } else if (u < 0.22) {
            metode = "QRIS";
        } else if (u < 0.34) {
            metode = "DEBIT";
        } else {
            static const double pecahan[] = {1000, 2000, 5000, 10000, 20000, 50000, 100000};
            double step = pecahan[rng_.next() % std::size(pecahan)];
            // Paid by rounding up to one note size: a total of 37400 with 5000 notes gives 40000
            // and 2600 change.
            bayar = std::ceil(total / step) * step;
            kembali = bayar - total;
        }
        jual.row("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\tSELESAI\t{}\t{}\t{}", id, id, waktu, tanggal,
                 kasir, shift, cust ? fmt::format("{}", cust->id) : std::string("\\N"),
                 cust ? cust->nama : std::string("Umum"), metode, num(subtotal), num(diskon), num(ppn), num(total),
                 num(bayar), num(kembali), caraBayar, jatuhTempo, num(dibayar));
        if (cust) {
            // One point per 10000 of the total, times the level multiplier, rounded down: 57000 at
            // 1.5 gives 8. Walk-in sales earn none.
            double earned = std::floor(total / 10000 * (lvl ? lvl->multiplier : 1));
            if (earned > 0) {
                cust->poin += earned;
                poin.row("{}\t{}\t1\t{}\t{}\t{}", ++poinId, cust->id, num(earned), id, waktu);
            }
        }
    }

    // Level prices sit a little under the normal price: wholesale and gold buyers pay less.
    double levelPrice(const Prod& p, int64_t levelId) const {
        // GOLD is 8% off and any other level 5% off, rounded to 100, so 10000 at GOLD gives 9200.
        double f = levelId == levelHargaId("GOLD") ? 0.92 : 0.95;
        return std::round(p.jual * f / 100) * 100;
    }
    // Returns -1 for a code that readSeeded did not find.
    int64_t levelHargaId(const std::string& kode) const {
        auto it = levelHarga_.find(kode);
        return it == levelHarga_.end() ? -1 : it->second;
    }

    // Written after simulate, so stok holds the final balance.
    void writeProducts() {
        Loader l(c_, "produk",
                 "kode, barcode, nama, kategori_id, satuan, harga_beli, harga_jual, stok, stok_min, aktif, created_at, "
                 "updated_at");
        const std::string created = timeText(startTime_), updated = timeText(endDay_ * 86400 + 21 * 3600);
        for (const Prod& p : prods_)
            l.row("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}", p.kode, p.barcode, p.nama, p.kategoriId, p.satuan,
                  num(p.beli), num(p.jual), num(p.stok), num(p.stokMin), p.aktif ? 1 : 0, created, updated);
        l.flush();
        Loader hl(c_, "harga_level", "produk_kode, level_id, harga");
        for (const Prod& p : prods_) {
            if (!p.levelPrice) continue;
            // Both levels are written for each flagged product, and a level missing from the
            // database is skipped.
            for (const char* kode : {"GROSIR", "GOLD"}) {
                int64_t lid = levelHargaId(kode);
                if (lid > 0) hl.row("{}\t{}\t{}", p.kode, lid, num(levelPrice(p, lid)));
            }
        }
        hl.flush();
        log(fmt::format("harga level: {}", hl.total()));
    }

    void writeCustomers() {
        Loader l(c_, "pelanggan", "id, kode, nama, telp, alamat, poin, created_at, level_id, aktif, wilayah_id");
        const std::string created = timeText(startTime_);
        // Phone numbers and addresses are drawn after simulation, from the same seeded stream, so
        // they too depend only on the seed.
        for (const Cust& c : custs_)
            l.row("{}\t{}\t{}\t08{:010}\tJl. {} No. {}\t{}\t{}\t{}\t{}\t{}", c.id, c.kode, c.nama, rng_.range(1000000000, 9999999999LL),
                  kJalan[rng_.next() % std::size(kJalan)], rng_.range(1, 250), num(c.poin), created,
                  custLevels_[size_t(c.lvl)].id, rng_.chance(0.98) ? 1 : 0,
                  c.wilayahId ? fmt::format("{}", c.wilayahId) : std::string("\\N"));
        l.flush();
    }

    // rng_ is the single stream for every draw, taken in a fixed call order, so the same seed and
    // options give the same rows.
    Options o_;
    Rng rng_;
    RawConn c_;
    // Day numbers of the first and last simulated days, and the first timestamp.
    int64_t startDay_ = 0, endDay_ = 0, startTime_ = 0;
    std::map<std::string, int64_t> levelHarga_;
    std::vector<CustLevel> custLevels_;
    std::vector<int64_t> katIds_, wilayah1_, wilayah2_, wilayah3_;
    std::vector<std::pair<int64_t, std::string>> suppliers_;
    std::vector<Prod> prods_;
    std::vector<Cust> custs_;
    // Built in makeProducts and makeCustomers and drawn from in simulate and sale.
    Weighted prodPick_, custPick_;
};

kel::Config configFor(const Options& o) {
    kel::Config cfg;
    cfg.DB.Host = o.addr.host;
    cfg.DB.Port = o.addr.port;
    cfg.DB.User = o.addr.user;
    cfg.DB.Password = o.addr.password;
    cfg.DB.Database = o.addr.database;
    return cfg;
}

// Opens the database through the program (schema and first-run data) and tells whether a
// finished generation with the same parameters is already there.
enum class State { Complete, Empty, Other };
// Complete when the stored marker equals this run's marker. Empty when there is no marker and
// neither sales nor regions exist. Other in every remaining case, including data without a marker.
State inspect(const Options& o, std::string& found) {
    auto store = kel::OpenStore(configFor(o));
    if (!store) throw SqlError(0, "OpenStore: " + store.error().msg);
    found = (*store)->Setting("bench_data");
    State st = State::Other;
    if (found == marker(o)) {
        st = State::Complete;
    } else if (found.empty()) {
        // Opening the store already created the schema and first-run data, so only sales and
        // regions show earlier generation work.
        auto r = (*store)->DB().queryRow("SELECT (SELECT COUNT(*) FROM penjualan) + (SELECT COUNT(*) FROM wilayah)");
        if (r && *r && (*r)->i64(0) == 0) st = State::Empty;
    }
    (void)(*store)->Close();
    return st;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.addr.database = "kelbench";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Reads the next argument as the value. A missing value ends the program with code 2.
        auto val = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s perlu nilai\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Connection options go to takeAddrOption first. Anything it does not take is checked
        // against the generator's own options.
        if (takeAddrOption(a, val, o.addr)) continue;
        if (a == "--scale") o.scale = std::strtod(val().c_str(), nullptr);
        else if (a == "--seed") o.seed = std::strtoull(val().c_str(), nullptr, 10);
        else if (a == "--end") o.end = val();
        else if (a == "--years") o.years = std::atoi(val().c_str());
        else if (a == "--force") o.force = true;
        else {
            std::fprintf(stderr,
                         "pakai: kelgen --port N [--host H] [--user U] [--password P] [--db NAMA] [--scale 1] "
                         "[--seed N] [--end YYYY-MM-DD] [--years 5] [--force]\n");
            return 2;
        }
    }
    if (o.scale <= 0 || o.years < 1) {
        std::fprintf(stderr, "--scale harus > 0 dan --years >= 1\n");
        return 2;
    }
    try {
        std::string found;
        State st = inspect(o, found);
        // Matching complete data is kept unless --force is given.
        if (st == State::Complete && !o.force) {
            std::fprintf(stderr, "data sudah lengkap (%s)\n", found.c_str());
            return 0;
        }
        // Data without a marker, such as an unfinished run, is dropped even without --force. Data
        // with another run's marker needs --force.
        if (st != State::Empty) {
            // A different or unfinished generation: start again from an empty database.
            if (!found.empty() && !o.force) {
                std::fprintf(stderr, "database %s berisi data lain (%s); pakai --force untuk membuat ulang\n",
                             o.addr.database.c_str(), found.c_str());
                return 1;
            }
            // Connects without a database so that the target database can be dropped.
            ServerAddr server = o.addr;
            server.database.clear();
            RawConn c(server, false, 0);
            c.exec(fmt::format("DROP DATABASE IF EXISTS `{}`", o.addr.database));
            // inspect opens the store again, which recreates the schema. Anything other than Empty
            // afterwards stops the run.
            if (inspect(o, found) != State::Empty) throw SqlError(0, "database tidak kosong setelah dibuat ulang");
        }
        // The summary rebuild follows, because the rows were loaded directly rather than through
        // the program.
        Generator(o).run();
        {
            // The rows were loaded around the program: the tables derived from them are made now,
            // as the program keeps them.
            auto store = kel::OpenStore(configFor(o));
            if (!store) throw SqlError(0, "OpenStore: " + store.error().msg);
            // Rebuilds the summary tables from the loaded rows. A failure is thrown as an SqlError
            // with code 0.
            if (auto r = kel::bangunUlangRingkasan(**store); !r) throw SqlError(0, r.error().msg);
            (void)(*store)->Close();
        }
        std::fprintf(stderr, "data dibuat: %s\n", marker(o).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelgen: %s\n", e.what());
        return 1;
    }
}
