/*
 * Sends the shop's queued sales and stock snapshots to a configured sync server over HTTP(S), and
 * checks that server from the settings screen. Addresses are vetted twice: periksaAlamatServer
 * rejects control characters, schemes other than http and https, embedded credentials and hosts
 * written as forbidden addresses, and httpCall's socket callback refuses forbidden addresses again
 * once names are resolved. MulaiSinkronisasi reads the device serial, then starts one background
 * thread that calls flushSinkron on an interval. The background pass and the manual
 * SinkronkanSekarang both take syncLock, so they never overlap. Timings and the serial live in
 * mutex-guarded globals that are copied out on each read.
 */
#include "sync/sync.hpp"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <curl/curl.h>
#include <fmt/format.h>
#include <sodium.h>

#include "common/format.hpp"
#include "common/text.hpp"
#include "platform/net.hpp"
#include "store/outbox.hpp"

namespace kel {

const char* const kServerBawaan = "https://sync.kelantra.invalid";
const char* const kPesanTokenKosong = "API key sinkron belum diisi (pengaturan sync_token)";

namespace {

// The address split at "://" and its host (without user, port or path), in lower case.
struct Alamat {
    std::string skema, host;
    bool adaPengguna = false;  // user (and password) before the host
};
Alamat uraiAlamat(const std::string& url) {
    const std::string b = lowerASCII(trim(url));
    Alamat a;
    const size_t sep = b.find("://");
    if (sep == std::string::npos) return a;
    a.skema = b.substr(0, sep);
    // When no '/', '?' or '#' follows, find_first_of returns npos, and substr clamps the oversized
    // length to the rest of the string.
    std::string auth = b.substr(sep + 3, b.find_first_of("/?#", sep + 3) - (sep + 3));
    // The last '@' is used, so an '@' inside a password cannot leave part of the credentials in
    // the host.
    if (auto at = auth.rfind('@'); at != std::string::npos) {
        a.adaPengguna = true;
        auth.erase(0, at + 1);
    }
    // A bracketed IPv6 host keeps its brackets. If ']' is missing, npos + 1 wraps to 0 and the
    // host is empty, which periksaAlamatServer rejects as having no host name.
    if (auth.starts_with("[")) {
        a.host = auth.substr(0, auth.find(']') + 1);
    } else {
        a.host = auth.substr(0, auth.find(':'));
    }
    return a;
}

}  // namespace

namespace {

// Addresses a sync server is never at: link-local networks, where clouds answer their metadata
// (and the machine's credentials) at 169.254.169.254, and the other metadata addresses clouds use.
bool alamatTerlarang(const sockaddr* sa) {
    if (sa->sa_family == AF_INET) {
        // ntohl puts the first octet in the top byte, so shifting right by 16 leaves the first two
        // octets to compare.
        const uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr);
        return (a >> 16) == 0xA9FE  // 169.254.0.0/16
               || a == 0x646464C8;  // 100.100.100.200
    }
    if (sa->sa_family == AF_INET6) {
        const auto& b = reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr.s6_addr;
        if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;  // fe80::/10
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        // An IPv4-mapped IPv6 address (::ffff:a.b.c.d) is judged as its embedded IPv4 address, so
        // the link-local block cannot be reached by writing it in IPv6 form.
        if (std::memcmp(b, mapped, 12) == 0) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, b + 12, 4);
            return alamatTerlarang(reinterpret_cast<const sockaddr*>(&v4));
        }
        static const unsigned char ec2[16] = {0xFD, 0x00, 0x0E, 0xC2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x54};
        return std::memcmp(b, ec2, 16) == 0;  // fd00:ec2::254
    }
    return false;
}

const char* const kPesanAlamatTerlarang =
    "alamat server sinkron tidak boleh alamat link-local atau metadata cloud (169.254.x.x, fe80::)";

// An IPv4 address in every notation the client reads as one: four parts or fewer (the last fills
// the remaining bytes), each decimal, octal (a leading 0) or hexadecimal (0x).
std::optional<uint32_t> alamatIPv4(std::string_view host) {
    // Example: "0xa9fea9fe" is one hexadecimal part, 2852039166, which fits the 2^32 room left for
    // a single part. "169.254.43518" has three parts, and the last one fills the final two bytes.
    std::vector<uint64_t> parts;
    size_t pos = 0;
    // Using <= means a trailing dot yields an empty final part, which is rejected. An empty host
    // likewise gives one empty part and no address.
    while (pos <= host.size()) {
        size_t end = host.find('.', pos);
        if (end == std::string_view::npos) end = host.size();
        std::string_view p = host.substr(pos, end - pos);
        int base = 10;
        if (p.size() > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p.remove_prefix(2);
        } else if (p.size() > 1 && p[0] == '0') {
            base = 8;
            p.remove_prefix(1);
        }
        // At most 12 digits keeps v within uint64_t in every base (16^12 is 2^48).
        if (p.empty() || p.size() > 12) return std::nullopt;
        uint64_t v = 0;
        for (char c : p) {
            // Characters that are not hex digits get 99, which every base rejects. Hex letters are
            // rejected in bases 8 and 10 by the d >= base check.
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                                                       : 99;
            if (d >= base) return std::nullopt;
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        }
        parts.push_back(v);
        pos = end + 1;
        if (parts.size() > 4) return std::nullopt;
    }
    uint64_t a = 0;
    // Every part but the last must be one byte; each is placed from the top byte down.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] > 255) return std::nullopt;
        a |= parts[i] << (8 * (3 - i));
    }
    // room is 2^(8·(5−parts)). Four parts leave 256 for the last one, and one part leaves 2^32. A
    // last part that does not fit means there is no address.
    const uint64_t last = parts.back(), room = uint64_t{1} << (8 * (5 - parts.size()));
    if (last >= room) return std::nullopt;
    return static_cast<uint32_t>(a | last);
}

// A host written as an address, in any form the client accepts (169.254.169.254, 2852039166,
// 0xa9fea9fe, [fe80::1]), that is one of those addresses. Names are checked once resolved, when
// the client connects.
bool hostTerlarang(const std::string& host) {
    if (host.starts_with("[")) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        // Drops the brackets that uraiAlamat kept. A text that inet_pton cannot read counts as not
        // forbidden here, and is left to the socket check.
        std::string inner = host.substr(1, host.size() - 2);
        if (auto pct = inner.find('%'); pct != std::string::npos) inner.erase(pct);  // a zone
        return ::inet_pton(AF_INET6, inner.c_str(), &a.sin6_addr) == 1 && alamatTerlarang(reinterpret_cast<sockaddr*>(&a));
    }
    // Anything that does not parse as IPv4 is a name. It passes here and is checked by bukaSoket
    // once it is resolved.
    const auto v4 = alamatIPv4(host);
    if (!v4) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(*v4);
    return alamatTerlarang(reinterpret_cast<sockaddr*>(&a));
}

// A control character, written as it is or percent-encoded (%00 to %1F, %7F).
bool adaKarakterKontrol(const std::string& url) {
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // The two characters after '%' must both exist. Only the low digit is tested as hex; the
        // high digit must be exactly '0', '1' or '7'.
        if (c == '%' && i + 2 < url.size()) {
            const char hi = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i + 1])));
            const char lo = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i + 2])));
            const bool hex = std::isxdigit(static_cast<unsigned char>(lo)) != 0;
            // A high digit of '0' or '1' covers %00 to %1F. In the 7x row, only %7F is a control
            // character.
            if (hex && (hi == '0' || hi == '1' || (hi == '7' && lo == 'f'))) return true;
        }
    }
    return false;
}

}  // namespace

Result<void> periksaAlamatServer(const std::string& url) {
    // Runs on the raw string, before uraiAlamat trims and lowercases it.
    if (adaKarakterKontrol(url)) return fail("alamat server sinkron tidak boleh berisi karakter kontrol");
    const Alamat a = uraiAlamat(url);
    if (a.skema != "http" && a.skema != "https")
        return fail("alamat server sinkron harus diawali http:// atau https://");
    if (a.adaPengguna) return fail("alamat server sinkron tidak boleh memuat nama pengguna atau kata sandi");
    if (a.host.empty()) return fail("alamat server sinkron tidak punya nama host");
    if (hostTerlarang(a.host)) return fail(kPesanAlamatTerlarang);
    return {};
}

std::string peringatanAlamat(const std::string& url) {
    const Alamat a = uraiAlamat(url);
    // 127.x counts as loopback only when the host is all digits and dots, so "127.example.com"
    // does not.
    const bool ipv4Loopback = a.host.starts_with("127.") && a.host.find_first_not_of("0123456789.") == std::string::npos;
    const bool loopback = a.host == "localhost" || a.host == "[::1]" || ipv4Loopback;
    // https, or http to this machine, yields an empty string, and callers then add nothing to
    // their message.
    if (a.skema != "http" || loopback) return "";
    return "Peringatan: alamat http:// tidak terenkripsi, API key terkirim terbuka di jaringan. Pakai https://.";
}

namespace {

constexpr size_t kBatasBalasanKirim = 1u << 20;  // 1 MiB
constexpr size_t kBatasBalasanPing = 64u << 10;   // 64 KiB
// Sales rows taken from the outbox per pass, and stock items per snapshot.
constexpr int kBatasBatch = 200;
constexpr int kBatasSnapshot = 2000;

std::mutex timingsMu;
SyncTimings timings;

std::mutex serialMu;
std::string serial;

// One process-wide lock: a periodic pass and a manual synchronisation never overlap.
std::mutex syncLock;

// ---- HTTP -----------------------------------------------------------------------------------

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// Opens each socket the client connects through, after name resolution: an address where no sync
// server may be is refused (and noted, for the message).
struct Penjaga {
    bool ditolak = false;
};
// libcurl calls this for each connection attempt with the resolved address. CURL_SOCKET_BAD fails
// that attempt, and the flag lets httpCall report the forbidden address instead of a generic
// connect error.
curl_socket_t bukaSoket(void* user, curlsocktype, curl_sockaddr* a) {
    if (alamatTerlarang(&a->addr)) {
        static_cast<Penjaga*>(user)->ditolak = true;
        return CURL_SOCKET_BAD;
    }
    // release hands the descriptor to libcurl, which owns and closes it from here on.
    return platform::openSocket(a->family, a->socktype, a->protocol, false).release();
}

struct BodySink {
    std::string* out;
    size_t limit;
    bool full = false;
};

// Example: limit 1 MiB, 1,048,000 bytes already held, and a 1000-byte chunk arrives. room is 576,
// so 576 bytes are kept and 0 is returned. libcurl ends with CURLE_WRITE_ERROR, which httpCall
// accepts because full is set. The std::min in room keeps the subtraction from going below zero.
size_t collectBody(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t len = size * n;
    const size_t room = sink->limit - std::min(sink->limit, sink->out->size());
    sink->out->append(data, std::min(room, len));
    if (len > room) {
        // Anything past the limit is not read: end the transfer here.
        sink->full = true;
        return 0;
    }
    return len;
}

// What went wrong with a request, in words that say what to check: the host as the address names
// it, and how long the client waited.
std::string pesanSambungan(CURLcode rc, const std::string& url, std::chrono::milliseconds timeout) {
    const std::string host = uraiAlamat(url).host;
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return fmt::format("nama server {} tidak dikenal; periksa ejaan alamat server dan sambungan internet "
                               "komputer ini",
                               host);
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "proxy jaringan tidak dikenal; periksa pengaturan proxy komputer ini";
        case CURLE_COULDNT_CONNECT:
            return fmt::format("server {} menolak sambungan atau tidak menyala; periksa alamat dan port server, dan "
                               "apakah layanan sinkron di sana berjalan",
                               host);
        case CURLE_OPERATION_TIMEDOUT:
            // The timeout in milliseconds divided by 1000, so 15000 ms is reported as 15 seconds.
            return fmt::format("server tidak menjawab dalam {} detik; periksa sambungan internet, atau coba lagi nanti",
                               fmtAngka(1, static_cast<double>(timeout.count()) / 1000));
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            return "sambungan aman (https) ke server gagal: sertifikatnya tidak bisa dipercaya, atau server itu tidak "
                   "memakai https; periksa awal alamatnya (http:// atau https://)";
        // The address's scheme is checked before a request, so what the client refuses here is an
        // answer in no HTTP at all: another service listens on that port.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
            return "yang menjawab di alamat itu bukan server sinkron (jawabannya bukan HTTP); periksa alamat dan port";
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return "server memutus sambungan tanpa jawaban; periksa alamat dan port, atau coba lagi nanti";
        default:
            return fmt::format("sambungan ke server gagal (kode {}); periksa alamat server dan sambungan internet",
                               static_cast<int>(rc));
    }
}

// One request with a fresh client. Certificate checks and proxies stay libcurl's defaults;
// redirects are not followed, and only http and https are spoken (for the request and for any
// redirect), so an address can never make the client read a local file or talk another protocol.
// Nothing is logged (the API key travels in a header).
Result<HttpAnswer> httpCall(const std::string& url, const std::vector<std::string>& headers, const std::string* postBody,
                            std::chrono::milliseconds timeout, size_t limit) {
    static std::once_flag once;
    // curl_global_init must run once before any handle is made, and it is not safe to race with
    // other threads; call_once gives both.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // The handle and the header list are freed on every return path by their unique_ptr owners.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
    if (!h) return fail("libcurl tidak bisa dimulai");
    curl_slist* list = nullptr;
    for (const auto& hd : headers) list = curl_slist_append(list, hd.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> listGuard(list, &curl_slist_free_all);

    HttpAnswer ans;
    BodySink sink{&ans.body, limit};
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Timeouts then work without signals, which matters because requests run on both the
    // background thread and the caller's thread.
    curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &sink);
    Penjaga penjaga;
    curl_easy_setopt(h.get(), CURLOPT_OPENSOCKETFUNCTION, bukaSoket);
    curl_easy_setopt(h.get(), CURLOPT_OPENSOCKETDATA, &penjaga);
    if (postBody) {
        curl_easy_setopt(h.get(), CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS; the body belongs to the caller and outlives
        // curl_easy_perform.
        curl_easy_setopt(h.get(), CURLOPT_POSTFIELDS, postBody->data());
        curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
    }
    CURLcode rc = curl_easy_perform(h.get());
    // The refusal is reported only when the request failed. If another resolved address connected
    // and succeeded, the answer stands.
    if (penjaga.ditolak && rc != CURLE_OK) return fail(kPesanAlamatTerlarang);
    // A write error caused by the size limit is not a failure: the truncated body is returned with
    // its status. A truncated JSON body then fails when it is parsed.
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && sink.full)) return fail(pesanSambungan(rc, url, timeout));
    // ans.status stays 0 when no response code was received.
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &ans.status);
    return ans;
}

// The configured address without surrounding white space and without trailing "/".
std::string baseURL(const std::string& url) {
    std::string b = trim(url);
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b;
}

// ---- background task ------------------------------------------------------------------------

struct Loop {
    // m guards stop; cv wakes the thread early when stop is set; t is the thread that runs
    // runLoop.
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread t;
};
// loopMu guards the loop pointer. At most one Loop exists, and a non-null pointer means
// synchronisation is running.
std::mutex loopMu;
std::unique_ptr<Loop> loop;

void runLoop(const StoreSource& source, Loop& l) {
    // Timings are copied once, so later setSyncTimings calls do not change this loop's initial
    // delay or interval.
    auto t = syncTimings();
    auto next = std::chrono::steady_clock::now() + t.tundaAwal;
    for (;;) {
        {
            std::unique_lock lk(l.m);
            // wait_until returns the predicate: true when stop is set, which ends the thread, and
            // false at the deadline, which runs a pass. m is released before the pass, so a stop
            // request made during a pass is seen at the next wait.
            if (l.cv.wait_until(lk, next, [&] { return l.stop; })) return;
        }
        flushSinkron(source);
        // A pass longer than the interval delays the next one; missed ticks do not pile up.
        next += t.interval;
        auto now = std::chrono::steady_clock::now();
        // Example: interval 60 s, a pass due at T+60 finishes at T+90. next becomes T+90, so
        // exactly one pass follows at once, and the next one comes 60 s after that.
        if (next < now) next = now;
    }
}

}  // namespace

SyncTimings syncTimings() {
    std::lock_guard lk(timingsMu);
    return timings;
}
void setSyncTimings(const SyncTimings& t) {
    std::lock_guard lk(timingsMu);
    timings = t;
}

std::string deviceIdFromMachineId(const std::string& machineId) {
    const std::string id = trim(machineId);
    if (id.empty()) return "";
    // sodium_init runs once per process; its result is not checked further.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    // Fixed program key: the identifier is stable for this PC but says nothing about its machine id.
    static const unsigned char key[crypto_generichash_KEYBYTES] = {
        'k', 'e', 'l', 'a', 'n', 't', 'r', 'a', '-', 'p', 'e', 'r', 'a', 'n', 'g', 'k',
        'a', 't', '-', 's', 'i', 'n', 'k', 'r', 'o', 'n', '-', 'v', '1', '.', '0', '!'};
    unsigned char out[16];
    // Keyed BLAKE2b into 16 bytes, written as 32 lowercase hex characters. A blank input returns
    // "" before this point, and callers treat "" as no serial.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(id.data()), id.size(), key, sizeof key);
    std::string hex;
    for (unsigned char c : out) hex += fmt::format("{:02x}", c);
    return hex;
}

std::string bacaSerialMesin() {
    // The files are tried in order. Only the first line of each is read, and the first one that
    // yields an identifier wins.
    for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(p);
        std::string line;
        if (in && std::getline(in, line)) {
            std::string id = deviceIdFromMachineId(line);
            if (!id.empty()) return id;
        }
    }
    return "";
}

std::string serialSinkron() {
    std::lock_guard lk(serialMu);
    return serial;
}
void setSerialSinkron(const std::string& s) {
    std::lock_guard lk(serialMu);
    serial = s;
}

Result<std::pair<int, syncRespons>> KirimKeServer(Store&, const std::string& url, const std::string& key,
                                                  const std::vector<SyncTrx>& trx,
                                                  const std::vector<syncStokItem>& stok) {
    // Checks run before anything is sent: URL, address rules, key, then empty input (an empty
    // payload returns {0, {}} without a request or a serial), then the serial.
    if (trim(url).empty()) return fail("server URL belum diisi");
    KTRY(periksaAlamatServer(url));
    if (trim(key).empty()) return fail(kPesanTokenKosong);
    if (trx.empty() && stok.empty()) return std::pair<int, syncRespons>{0, syncRespons{}};
    const std::string dev = serialSinkron();
    if (dev.empty()) return fail("serial mesin belum terbaca");

    const std::string body = toJSON(syncPayload{dev, trx, stok}).dump();
    std::vector<std::string> headers{"Content-Type: application/json", "X-API-Key: " + key};
    // A batch whose answer was lost is sent again: its sales' ids tell the server which ones it
    // may already have (the server keeps one sale per id and answers the rest as duplicates).
    if (!trx.empty()) {
        std::string ids;
        for (const auto& t : trx) {
            // Only ids made of printable ASCII with no space or comma are joined, so the
            // comma-separated header stays parseable. Example: "A1", "B 2" and "C3" give "A1,C3".
            const bool polos = std::all_of(t.No.begin(), t.No.end(), [](char c) { return c > ' ' && c < 0x7F && c != ','; });
            if (polos) ids += (ids.empty() ? "" : ",") + t.No;
        }
        headers.push_back("Idempotency-Key: " + ids);
    }
    auto ans = httpCall(baseURL(url) + "/api/v1/sync/transaksi", headers, &body, syncTimings().kirim,
                        kBatasBalasanKirim);
    if (!ans) return fail(wrap("gagal menghubungi server", ans.error()));

    syncRespons resp;
    try {
        // The body is parsed before the status is checked, so a rejection can show the server's
        // own Pesan. An unreadable body fails with the status code even when that code is not 200.
        auto decoded = decodeJSON<syncRespons>(json::parse(ans->body));
        if (!decoded) throw std::runtime_error(decoded.error().msg);
        resp = *decoded;
    } catch (const std::exception&) {
        return fail(fmt::format("balasan server tidak bisa dibaca (kode {})", ans->status));
    }
    if (ans->status != 200)
        return fail(resp.Pesan.empty() ? fmt::format("server menolak (kode {})", ans->status) : resp.Pesan);
    // The count returned is the number of sales sent, so a stock-only call reports 0.
    return std::pair<int, syncRespons>{static_cast<int>(trx.size()), resp};
}

std::pair<int, std::string> FlushOutbox(Store& s, const std::string& url, const std::string& key) {
    // Takes up to kBatasBatch rows, drops rows that cannot be decoded, and sends the rest as one
    // batch. On failure, every sent id is marked failed with the message. The count returned can
    // be positive alongside a non-empty message, when marking fails or the server reported
    // duplicates.
    auto rows = AmbilAntrean(s, kBatasBatch);
    if (!rows) return {0, "gagal membaca antrean: " + rows.error().msg};
    std::vector<SyncTrx> batch;
    std::vector<int64_t> ids;
    for (const auto& r : *rows) {
        // Errors from JSON parsing and from decoding both end as a failed trx, which is handled by
        // the single check below.
        Result<SyncTrx> trx = fail("");
        try {
            trx = decodeJSON<SyncTrx>(json::parse(r.Payload));
        } catch (const std::exception& e) {
            trx = fail(e.what());
        }
        if (!trx) {
            // A record that can no longer be read would block nothing but never be sent: drop it.
            (void)BuangAntrean(s, r.ID);
            continue;
        }
        batch.push_back(std::move(*trx));
        ids.push_back(r.ID);
    }
    if (batch.empty()) return {0, ""};
    auto sent = KirimKeServer(s, url, key, batch, {});
    if (!sent) {
        (void)TandaiGagal(s, ids, sent.error().msg);
        return {0, sent.error().msg};
    }
    const int n = static_cast<int>(batch.size());
    if (auto r = TandaiTerkirim(s, ids); !r) return {n, "terkirim tapi gagal menandai: " + r.error().msg};
    // Duplicates are still marked as sent, because the server already holds them.
    if (sent->second.Duplikat >= 1)
        return {n, fmt::format("{} transaksi terkirim ({} sudah ada di server)", n, sent->second.Duplikat)};
    return {n, ""};
}

Result<void> FlushStok(Store& s, const std::string& url, const std::string& key) {
    // Sent as a stock-only payload; an empty snapshot sends nothing.
    KTRY_SET(auto snap, SnapshotStok(s, kBatasSnapshot));
    if (snap.empty()) return {};
    KTRY(KirimKeServer(s, url, key, {}, snap));
    return {};
}

Result<std::string> CekKoneksiServer(Store&, const std::string& url, const std::string& key) {
    if (trim(url).empty()) return fail("server URL belum diisi");
    KTRY(periksaAlamatServer(url));
    auto ans = httpCall(baseURL(url) + "/api/v1/ping", {"X-API-Key: " + key}, nullptr, syncTimings().ping,
                        kBatasBalasanPing);
    if (!ans) return fail(wrap("gagal menghubungi server", ans.error()));
    // 401 and 403 are reported as a rejected API key; every other status except 200 is reported by
    // its code.
    if (ans->status == 401 || ans->status == 403)
        return fail(fmt::format("server menolak API key (kode {}); periksa token sinkron", ans->status));
    if (ans->status != 200) return fail(fmt::format("server menjawab kode {}", ans->status));
    try {
        json j = json::parse(ans->body);
        // "waktu" and "ok" are optional, but when present they must have the right type. value()
        // gives "" when "waktu" is missing.
        if (!j.is_object() || (j.contains("waktu") && !j["waktu"].is_string()) ||
            (j.contains("ok") && !j["ok"].is_boolean()))
            return fail("balasan server tidak bisa dibaca");
        std::string hidup = "Server hidup (" + j.value("waktu", std::string()) + ")";
        if (auto p = peringatanAlamat(url); !p.empty()) hidup += ". " + p;
        return hidup;
    } catch (const std::exception&) {
        return fail("balasan server tidak bisa dibaca");
    }
}

void MulaiSinkronisasi(StoreSource source) {
    // The serial is read first, because every send fails while it is empty.
    setSerialSinkron(bacaSerialMesin());
    auto s = source();
    if (!s) return;  // no store at start: no background synchronisation in this process
    // The outbox cleanup runs on a detached thread on every call, even when a loop already exists.
    std::thread([st = *s] { (void)BersihkanOutbox(*st); }).detach();
    std::lock_guard lk(loopMu);
    if (loop) return;
    loop = std::make_unique<Loop>();
    Loop& l = *loop;
    // The lambda keeps a reference to l. This holds because the Loop stays on the heap until
    // hentikanSinkronisasi has joined this thread.
    l.t = std::thread([source = std::move(source), &l] { runLoop(source, l); });
}

void hentikanSinkronisasi() {
    std::unique_ptr<Loop> l;
    {
        std::lock_guard lk(loopMu);
        // The Loop is moved out under loopMu, so the join below does not hold loopMu, and a new
        // start is possible at once.
        l = std::move(loop);
    }
    if (!l) return;
    {
        std::lock_guard lk(l->m);
        // stop is set under l->m, so the waiting thread cannot miss it between checking the
        // predicate and sleeping.
        l->stop = true;
    }
    l->cv.notify_all();
    // The join waits for any pass in progress to finish.
    if (l->t.joinable()) l->t.join();
}

// The caller holds syncLock for as long as it keeps the returned lock, so neither the background
// pass nor a manual synchronisation can start in that time.
std::unique_lock<std::mutex> tahanSinkronisasi() { return std::unique_lock(syncLock); }

bool sinkronisasiBerjalan() {
    std::lock_guard lk(loopMu);
    return loop != nullptr;
}

void flushSinkron(const StoreSource& source) {
    std::lock_guard lk(syncLock);
    auto s = source();
    if (!s) return;
    const std::string url = (*s)->Setting("sync_server_url");
    const std::string key = (*s)->Setting("sync_token");
    // Without a store, URL or key, the pass does nothing. FlushOutbox records failures in the
    // outbox itself, so its result is dropped here.
    if (url.empty() || key.empty()) return;
    (void)FlushOutbox(**s, url, key);
}

StatusSinkron GetStatusSinkron(const StoreSource& source) {
    StatusSinkron st;
    st.Serial = serialSinkron();
    auto s = source();
    // Without a store, only Serial is filled in. When the statistics fail, only Serial and
    // ServerURL are filled in.
    if (!s) return st;
    st.ServerURL = (*s)->Setting("sync_server_url");
    auto stats = StatistikOutbox(**s);
    if (!stats) return st;
    st.ServerBawaan = kServerBawaan;
    st.Terdaftar = !st.Serial.empty();
    st.Antrean = stats->Pending;
    st.Terkirim = stats->Terkirim;
    st.Gagal = stats->Gagal;
    st.TerakhirKirim = stats->TerakhirKirim;
    st.TerakhirError = stats->ErrorTerakhir;
    return st;
}

Result<void> SetServerSync(Store& s, const std::string& url, const std::string& key) {
    // An empty address is stored as it is, and flushSinkron then skips every pass.
    if (!trim(url).empty()) KTRY(periksaAlamatServer(url));  // an empty address turns sending off
    KTRY(s.SetSetting("sync_server_url", url));
    KTRY(s.SetSetting("sync_token", key));
    return {};
}

std::pair<StatusSinkron, std::string> SinkronkanSekarang(const StoreSource& source) {
    std::lock_guard lk(syncLock);
    auto s = source();
    if (!s) return {StatusSinkron{}, "Database tidak bisa dibuka."};
    Store& st = **s;
    const std::string url = st.Setting("sync_server_url");
    const std::string key = st.Setting("sync_token");
    if (url.empty()) return {StatusSinkron{}, "Server URL belum diisi. Set di Pengaturan → Server."};
    if (key.empty()) return {StatusSinkron{}, "API key sinkron belum diisi. Isi sync_token di Pengaturan → Server."};

    // Every pending row, not only the first batch, so the answer never claims all is sent while
    // rows still wait.
    const int64_t pending = JumlahAntrean(st).value_or(0);
    auto [sent, msg] = FlushOutbox(st, url, key);
    (void)FlushStok(st, url, key);

    // A message counts as a failure only when nothing was sent. When some sales were sent, the
    // message is replaced by the counts below.
    if (!msg.empty() && sent == 0) return {GetStatusSinkron(source), "Gagal: " + msg};
    const int64_t remaining = pending - sent;
    std::string answer;
    if (remaining <= 0 && sent > 0) {
        answer = fmt::format("{} transaksi berhasil dikirim ke server.", sent);
    } else if (remaining <= 0) {
        answer = "Tidak ada transaksi baru untuk dikirim.";
    } else {
        answer = fmt::format("{} transaksi terkirim, {} masih menunggu.", sent, remaining);
    }
    return {GetStatusSinkron(source), answer};
}

}  // namespace kel
