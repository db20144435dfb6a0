// Fuzzing every operation of the operation table through the real program in browser mode: wrong
// argument counts and types, nulls, huge and hostile texts and numbers, records with odd fields,
// and malformed request bodies. The program must never crash, hang or answer 500, every answer
// must be {"result": ...} or {"error": "..."}, and no file outside its data folder may change.
//
// The generator learns each operation's argument types from the program's own refusals ("nilai
// "argumen 2" harus teks ...") so that most inputs get past decoding into the operations.
//
// The short form runs in the test command; the long form is the same test run for longer:
//   KEL_FUZZ_SECONDS=600 build/release/tests/test_fuzz      (KEL_FUZZ_SEED sets the seed)
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "app/operations.hpp"
#include "support/served_program.hpp"
#include "support/test_db.hpp"

namespace fs = std::filesystem;

namespace kel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Passed to ServedProgram as its token and sent by every worker as a Bearer token in the
// Authorization header, so requests get through to the operations (the test expects some to be
// answered).
constexpr const char* kToken = "token-fuzz";

// Argument types the generator can aim at; Unknown marks a position nothing has been learned about
// yet, and such positions get a value of any kind.
enum class Kind { Unknown, Text, Number, Integer, Boolean, Object, List };

// Maps the type word quoted in a refusal to a Kind, e.g. "bilangan bulat" gives Integer; any other
// wording gives Unknown, which leaves that position random instead of fixing it wrongly.
Kind kindFromRefusal(const std::string& want) {
    if (want == "teks") return Kind::Text;
    if (want == "angka") return Kind::Number;
    if (want == "bilangan bulat") return Kind::Integer;
    if (want == "boolean") return Kind::Boolean;
    if (want == "objek") return Kind::Object;
    if (want == "daftar") return Kind::List;
    return Kind::Unknown;
}

// Everything outside the data folder, as it was: path -> size, mode and content.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip) {
    std::map<std::string, std::string> out;
    // The walk is recursive, so nested folders such as luar/sub are covered too.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // The data folder is neither recorded nor entered, since the program may write anything
        // there.
        if (it->path() == skip) {
            // Without this the iterator would still descend into the skipped folder on the next
            // increment; continue alone only skips the folder's own entry.
            it.disable_recursion_pending();
            continue;
        }
        std::error_code ec;
        // symlink_status describes a link itself rather than its target, so a link made or
        // retargeted outside the data folder shows up; errors go to ec instead of throwing if an
        // entry disappears during the walk.
        const fs::file_status st = fs::symlink_status(it->path(), ec);
        // File type and octal permission bits are part of the record, so a change of mode alone
        // counts as a change.
        std::string what = fmt::format("type {} mode {:o}", static_cast<int>(st.type()), static_cast<unsigned>(st.permissions()));
        // Only regular files also carry size and full content; folders and links are compared by
        // type and mode.
        if (st.type() == fs::file_type::regular) {
            std::ifstream in(it->path(), std::ios::binary);
            what += fmt::format(" size {} {}", fs::file_size(it->path(), ec), std::string(std::istreambuf_iterator<char>(in), {}));
        }
        out[it->path().string()] = what;
    }
    return out;
}

// Produces random requests and narrows each operation's argument types from its refusals; both
// worker threads share one instance, and learned_ is read and written only under mu_.
class Fuzzer {
public:
    Fuzzer(std::vector<std::string> ops, fs::path sandbox, unsigned seed)
        : ops_(std::move(ops)), sandbox_(std::move(sandbox)), rng_(seed) {
        const std::string canary = (sandbox_ / "luar" / "penanda.txt").string();
        texts_ = {"",
                  "a",
                  "R01",
                  "TUNAI",
                  "KREDIT",
                  "laporan-penjualan",
                  "wilayah",
                  "ppn_rate",
                  "sync_token",
                  "db_password",
                  "2025-01-31",
                  "2025-02-30",
                  "9999-99-99",
                  "0000-00-00",
                  std::string(100 * 1024, '9'),
                  std::string(300, 'x'),
                  std::string(70, 'k'),
                  [] {
                      // Two bytes repeated 2000 times (4000 bytes), built by an immediately
                      // invoked lambda so it can sit in the initializer list.
                      std::string s;
                      for (int i = 0; i < 2000; ++i) s += "\xc3\xa9";
                      return s;
                  }(),
                  canary,
                  (sandbox_ / "luar" / "baru.txt").string(),
                  (sandbox_ / "luar").string(),
                  "../luar/penanda.txt",
                  "../../luar/penanda.txt",
                  "../../../../../../../../etc/passwd",
                  "/etc/passwd",
                  "/etc/shadow",
                  "/dev/zero",
                  "/dev/urandom",
                  "/proc/self/environ",
                  "file:///etc/passwd#",
                  "file://" + canary,
                  "gopher://127.0.0.1:1/_x",
                  "dict://127.0.0.1:1/x",
                  "ftp://127.0.0.1:1/",
                  "http://127.0.0.1:1/",
                  "https://127.0.0.1:1/",
                  "-ecat /etc/passwd",
                  "--help",
                  "-",
                  "'; DROP TABLE penjualan; --",
                  "\" OR 1=1 --",
                  "%s%s%s%n%n",
                  "<script>alert(1)</script>",
                  "a\nb\r\nc",
                  std::string("nul\0di tengah", 13),
                  "\x01\x02\x1b[31m",
                  "\xe2\x80\xae\xf0\x9f\x92\xa9",
                  "data:image/png;base64,AAAA",
                  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
                  "////",
                  "NaN",
                  "-1",
                  "1e308"};
        // Values at and just past the 16-bit and 32-bit limits, 2^53 + 1 (which a double cannot
        // hold exactly), the largest doubles of each sign and the smallest subnormal.
        numbers_ = {0.0, -1.0, 1.0, 0.5, -0.5, 2147483647.0, 2147483648.0, -2147483649.0, 4294967296.0,
                    9007199254740993.0, 1099511627776.0, 1e15, 1e308, -1e308, 5e-324, 65535, 65536, 70000, 3306};
        // The last value is written as -max - 1 because the literal 9223372036854775808 does not
        // fit in int64_t.
        integers_ = {0, -1, 1, 2, 7, 255, 65535, 65536, 2147483647LL, 2147483648LL, -2147483649LL,
                     1099511627776LL, 9223372036854775807LL, -9223372036854775807LL - 1};
        // Field names records are built from; record() gives "items" an array of nested records
        // instead of a single value.
        keys_ = {"kode",      "nama",     "id",          "items",       "qty",        "harga",      "total",
                 "subtotal",  "diskon",   "ppn",         "totalAkhir",  "bayar",      "caraBayar",  "jatuhTempo",
                 "pelangganId", "level",  "parentId",    "aktif",       "stok",       "hargaJual",  "hargaBeli",
                 "username",  "pin",      "role",        "tipe",        "nilai",      "scope",      "produkKode",
                 "kategori",  "dari",     "sampai",      "stokFisik",   "alasan",     "refId",      "poinMasuk",
                 "poinKeluar", "metode",  "kunciPermintaan", "supplierId", "catatan", "disc",     "satuan"};
    }

    // One request: an operation and its body (now and then a body that is malformed on purpose).
    std::pair<std::string, std::string> next() {
        // Operations are picked uniformly, whatever was learned about them.
        const std::string op = ops_[pick(ops_.size())];
        // One request in eight gets a malformed body and skips argument generation.
        if (chance(8)) return {op, malformedBody()};
        std::vector<Kind> kinds;
        {
            // The kinds are copied under the lock because the other worker may be calling learn()
            // at the same time.
            std::lock_guard lk(mu_);
            kinds = learned_[op];
        }
        json args = json::array();
        // At least as many arguments as learned positions, otherwise 0 to 4: with 2 learned kinds
        // and a pick of 4, positions 3 and 4 are Unknown and get anyValue, which probes wrong
        // argument counts.
        const size_t n = std::max<size_t>(kinds.size(), pick(5));
        for (size_t i = 0; i < n; ++i) {
            const Kind k = i < kinds.size() ? kinds[i] : Kind::Unknown;
            // A learned position gets its type except one time in six, which keeps testing the
            // type checks themselves.
            args.push_back(k != Kind::Unknown && !chance(6) ? value(k, 0) : anyValue(0));
        }
        // error_handler_t::replace writes any invalid UTF-8 in a text as replacement characters
        // instead of throwing from dump.
        return {op, args.dump(-1, ' ', false, json::error_handler_t::replace)};
    }

    // Learns from a refusal of the argument types.
    void learn(const std::string& op, const std::string& error) {
        // Captures the 1-based argument number and the type word from the start of a refusal;
        // static, so it is compiled once.
        static const std::regex re(R"re(^nilai "argumen (\d+)" harus ([a-z ]+), bukan)re");
        std::smatch m;
        // Any other error leaves learned_ as it is.
        if (!std::regex_search(error, m, re)) return;
        // "argumen 2" becomes index 1.
        const size_t pos = std::stoul(m[1]) - 1;
        std::lock_guard lk(mu_);
        auto& kinds = learned_[op];
        // Growing with Unknown keeps earlier positions that were never refused random.
        if (kinds.size() <= pos) kinds.resize(pos + 1, Kind::Unknown);
        // A later refusal for the same position overwrites the earlier kind.
        kinds[pos] = kindFromRefusal(m[2]);
    }

private:
    // Uniform in [0, n-1]; n == 0 returns 0 without drawing, since n - 1 would wrap to the largest
    // size_t.
    size_t pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }
    // True with probability 1/oneIn, so chance(2) is a coin flip.
    bool chance(int oneIn) { return pick(static_cast<size_t>(oneIn)) == 0; }

    // depth counts nesting levels; every path that recurses stops growing at depth 3.
    json value(Kind k, int depth) {
        switch (k) {
            case Kind::Text: return texts_[pick(texts_.size())];
            // A Number position gets a double half the time and a whole number the other half,
            // since a whole number is also a valid number.
            case Kind::Number: return chance(2) ? json(numbers_[pick(numbers_.size())]) : json(integers_[pick(integers_.size())]);
            case Kind::Integer: return integers_[pick(integers_.size())];
            case Kind::Boolean: return chance(2);
            case Kind::Object: return record(depth);
            case Kind::List: {
                json a = json::array();
                // Lists of 0 to 3 elements; from depth 3 each element is the constant 1, so
                // nesting ends.
                for (size_t i = pick(4); i > 0; --i) a.push_back(depth < 3 ? anyValue(depth + 1) : json(1));
                return a;
            }
            case Kind::Unknown: break;
        }
        // Unknown falls through to null.
        return nullptr;
    }

    json anyValue(int depth) {
        // One value in eight is null.
        if (chance(8)) return nullptr;
        static const Kind all[] = {Kind::Text, Kind::Number, Kind::Integer, Kind::Boolean, Kind::Object, Kind::List};
        // From depth 3 only the first four kinds (all scalars) can be picked, so Object and List
        // cannot nest further.
        Kind k = all[pick(depth < 3 ? 6 : 4)];
        return value(k, depth);
    }

    // Up to 9 key picks; a key picked twice overwrites its earlier value, so a record may have
    // fewer fields than picks.
    json record(int depth) {
        json o = json::object();
        for (size_t i = pick(10); i > 0; --i) {
            const std::string& key = keys_[pick(keys_.size())];
            // "items" holds 0 to 3 records one level deeper, down to depth 3.
            if (key == "items" && depth < 3) {
                json items = json::array();
                for (size_t j = pick(4); j > 0; --j) items.push_back(record(depth + 1));
                o[key] = items;
            } else {
                // At depth 3 a field gets a plain text, which ends the recursion.
                o[key] = depth < 3 ? anyValue(depth + 1) : json(texts_[pick(texts_.size())]);
            }
        }
        return o;
    }

    // Nine bodies: truncated JSON, a trailing comma, very deep nesting, stray bytes, and valid
    // JSON that is not an argument array (null, a string, an object).
    std::string malformedBody() {
        switch (pick(9)) {
            case 0: return "[";
            case 1: return "{\"a\":";
            case 2: return "[1,2,]";
            case 3: return std::string(200000, '[');  // deep nesting, never closed
            case 4: return std::string(100000, '[') + std::string(100000, ']');  // deep nesting, closed
            case 5: return "\xff\xfe\x00[";
            // Valid JSON, but not an array of arguments.
            case 6: return "null";
            case 7: return "\"teks saja\"";
            default: return "{\"op\":\"x\",\"args\":[]}";
        }
    }

    std::vector<std::string> ops_;
    fs::path sandbox_;
    // Seeded once from the test's seed; pick() and chance() draw every random choice from it.
    std::mt19937 rng_;
    std::vector<std::string> texts_;
    std::vector<double> numbers_;
    std::vector<int64_t> integers_;
    std::vector<std::string> keys_;
    std::mutex mu_;
    // Per operation, the kind of each argument position as learned from refusals; guarded by mu_.
    std::map<std::string, std::vector<Kind>> learned_;
};

TEST(Fuzz, EveryOperationSurvivesHostileInput) {
    // Runs 60 seconds unless KEL_FUZZ_SECONDS says otherwise.
    const int seconds = test::envInt("KEL_FUZZ_SECONDS", 60);
    // With no KEL_FUZZ_SEED the seed comes from random_device; it is printed so the same seed can
    // be set again.
    const unsigned seed = static_cast<unsigned>(test::envInt("KEL_FUZZ_SEED", static_cast<int>(std::random_device{}())));
    std::printf("[fuzz] %d detik, benih %u\n", seconds, seed);

    // A sandbox for everything the program might write to: its data folder, a home, temporary
    // and current folders, and a folder "luar" with a file that must never change.
    test::TempDir box, logs;
    // Creating luar/sub also creates luar, so the canary sits in a folder with a subfolder below
    // it.
    for (const char* d : {"data", "home", "tmp", "cwd", "bin", "luar/sub"}) fs::create_directories(box.path() / d);
    { std::ofstream(box.path() / "luar" / "penanda.txt") << "jangan diubah\n"; }
    // Opening a report or folder starts the desktop's opener: here a stand-in that does nothing.
    {
        // A shell script that exits 0; bin is put first on PATH below, so this xdg-open is found
        // before any other.
        std::ofstream(box.path() / "bin" / "xdg-open") << "#!/bin/sh\nexit 0\n";
        // owner_all gives the owner read, write and execute, so the script can be run.
        fs::permissions(box.path() / "bin" / "xdg-open", fs::perms::owner_all);
    }
    // Taken before the program starts, so files it creates at startup outside the data folder
    // count as well.
    const auto before = snapshot(box.path(), box.path() / "data");

    // A database name per process, so concurrent runs do not share one; it is dropped after the
    // program stops.
    const std::string database = fmt::format("kel_fuzz_{}", test::processId());
#ifdef _WIN32
    const char pathSeparator = ';';
#else
    const char pathSeparator = ':';
#endif
    // HOME, the XDG folders and TMPDIR all point into the sandbox, so anything the program writes
    // there lands where the snapshot sees it.
    test::ServedProgram program({.program = KEL_PROGRAM,
                                 .port = test::freeLoopbackPort(),
                                 .token = kToken,
                                 .dataDir = (box.path() / "data").string(),
                                 .workDir = (box.path() / "cwd").string(),
                                 .logPath = (logs.path() / "program.log").string(),
                                 .env = {{"KASIR_DB_HOST", "127.0.0.1"},
                                         {"KASIR_DB_PORT", std::to_string(test::dbPort())},
                                         {"KASIR_DB_USER", "root"},
                                         {"KASIR_DB_PASSWORD", ""},
                                         {"KASIR_DB_NAME", database},
                                         {"HOME", (box.path() / "home").string()},
                                         {"XDG_DATA_HOME", (box.path() / "home").string()},
                                         {"XDG_CONFIG_HOME", (box.path() / "home").string()},
                                         {"XDG_CACHE_HOME", (box.path() / "home").string()},
                                         {"TMPDIR", (box.path() / "tmp").string()},
                                         {"PATH", (box.path() / "bin").string() + pathSeparator + std::getenv("PATH")}}});
    // ASSERT ends the test here if the program does not come up.
    ASSERT_TRUE(program.start());

    // The full operation table, so every operation is fuzzed.
    std::vector<std::string> ops = operations().names();
#ifdef _WIN32
    // On Windows the program opens files and folders through the shell (ShellExecuteExW), which has
    // no stand-in a test can put in its place: every call would open an Explorer window that outlives
    // the test. Their confinement to the report folder is tested in-process (ReportFiles).
    std::erase_if(ops, [](const std::string& op) { return op == "BukaFile" || op == "BukaFolderLaporan"; });
#endif
    // Given the sandbox so its texts can name real paths inside and outside the data folder.
    Fuzzer fuzz(std::move(ops), box.path(), seed);
    // Atomic because both workers update them.
    std::atomic<int> tried{0}, refused{0}, answered{0}, failures{0};
    std::mutex reportMu;
    // Count of answers per HTTP status, guarded by reportMu and printed at the end.
    std::map<int, int> statuses;
    // One deadline shared by both workers.
    const auto end = Clock::now() + std::chrono::seconds(seconds);

    // Each worker has its own client; the loop ends at the deadline or as soon as either worker
    // records a failure.
    auto worker = [&] {
        httplib::Client c("127.0.0.1", program.port());
        c.set_connection_timeout(5, 0);
        // If there is no answer within this time, the request is reported as a hang rather than a
        // slow answer.
        c.set_read_timeout(90, 0);  // above the sync client's own 20 s limit: a longer wait is a hang
        const httplib::Headers auth{{"Authorization", std::string("Bearer ") + kToken}};
        while (Clock::now() < end && failures == 0) {
            auto [op, body] = fuzz.next();
            ++tried;
            auto r = c.Post("/api/" + op, auth, body, "application/json");
            const std::string shown = fmt::format("{} {}", op, body.substr(0, 300));
            // No answer at all: the program's state tells a crash from a hang.
            if (!r) {
                std::string how;
                if (!program.alive(&how)) ADD_FAILURE() << "the program died (" << how << ") on " << shown;
                else ADD_FAILURE() << "no answer within 90 s on " << shown;
                ++failures;
                // Returning ends this worker; the other stops at its next loop check because
                // failures is no longer zero.
                return;
            }
            {
                std::lock_guard lk(reportMu);
                ++statuses[r->status];
            }
            // Any 5xx status is a failure; continue goes back to the loop test, which then ends
            // this worker.
            if (r->status >= 500) {
                ADD_FAILURE() << "status " << r->status << " " << r->body << " on " << shown;
                ++failures;
                continue;
            }
            // Parsed without exceptions: an unparsable body gives a discarded value, which is not
            // an object and fails the check below.
            json answer = json::parse(r->body, nullptr, false);
            // Exactly one key: "result" with any value, null included, or "error" holding a
            // string.
            const bool wellFormed = answer.is_object() && answer.size() == 1 &&
                                    (answer.contains("result") || (answer.contains("error") && answer["error"].is_string()));
            if (!wellFormed) {
                ADD_FAILURE() << "answer " << r->body.substr(0, 300) << " on " << shown;
                ++failures;
                continue;
            }
            if (answer.contains("error")) {
                ++refused;
                // Only 400 answers are learned from, the status type refusals come with.
                if (r->status == 400) fuzz.learn(op, answer["error"].get<std::string>());
            } else {
                ++answered;
            }
        }
    };
    // Two workers send requests at the same time, so operations also run concurrently.
    std::thread a(worker), b(worker);
    a.join();
    b.join();

    std::string how;
    // Checked after the load, since a crash on the last request would leave no failed request
    // behind.
    EXPECT_TRUE(program.alive(&how)) << how;
    program.stop();
    test::dropDatabase(database);

    std::string byStatus;
    for (const auto& [st, n] : statuses) byStatus += fmt::format(" {}:{}", st, n);
    std::printf("[fuzz] dicoba %d, dijawab %d, ditolak %d, status%s\n", tried.load(), answered.load(), refused.load(),
                byStatus.c_str());
    // Without at least one success, a run in which every request was refused would pass without
    // reaching the operations.
    EXPECT_GT(answered.load(), 0);

    // Nothing outside the data folder changed, appeared or went away.
    const auto after = snapshot(box.path(), box.path() / "data");
    // Entries that appeared or differ in type, mode, size or content.
    for (const auto& [path, what] : after) {
        auto it = before.find(path);
        if (it == before.end()) ADD_FAILURE() << "new outside the data folder: " << path;
        else if (it->second != what) ADD_FAILURE() << "changed outside the data folder: " << path;
    }
    // Entries that existed before and no longer do.
    for (const auto& [path, what] : before)
        if (!after.count(path)) ADD_FAILURE() << "gone from outside the data folder: " << path;
}

}  // namespace
}  // namespace kel
