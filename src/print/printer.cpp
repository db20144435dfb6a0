/*
 * Parses a printer connection text into a Sambungan of one of five kinds: empty, CUPS queue,
 * Windows printer, device or file path, or network host and port. teksSambungan writes it back as
 * text, and the other functions send jobs to it or check it. Print jobs and queue checks run
 * through denganBatas, which runs them one at a time on a detached thread and still answers the
 * caller within a time limit. A network job connects over TCP, asks the paper sensor, sends every
 * byte and then asks one more status byte, all against a single deadline. The other kinds are
 * handed to the transport functions.
 */
#include "print/printer.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/text.hpp"
#include "platform/net.hpp"
#include "print/escpos.hpp"
#include "print/transport.hpp"

namespace kel {

namespace {

using transport::Clock;
using transport::batasHabis;
using namespace std::chrono_literals;

// Clamped at zero, so a deadline that has passed gives a zero poll timeout, never a negative one.
int sisaMs(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

// Waits for `events` on the socket until the deadline; false when it passed.
bool tunggu(platform::SocketId s, short events, Clock::time_point deadline) {
    // Each retry after an interruption recomputes the remaining time from the same deadline, so
    // signals do not lengthen the wait.
    for (;;) {
        pollfd p{s, events, 0};
        int r = platform::pollSockets(&p, 1, sisaMs(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        if (!platform::interrupted(platform::socketError())) return true;  // the next call reports the error
    }
}

Result<platform::Socket> sambungTcp(const Sambungan& s, Clock::time_point deadline) {
    addrinfo hints{};
    // AF_UNSPEC lets the name resolve to IPv4 or IPv6 addresses, which are then tried in the order
    // returned.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string port = std::to_string(s.port);
    platform::initSockets();
    if (int rc = ::getaddrinfo(s.tujuan.c_str(), port.c_str(), &hints, &list); rc != 0)
        return fail("alamat printer " + s.tujuan + " tidak dikenal: " + ::gai_strerror(rc));
    // Frees the address list on every return path, including the early returns of a connected
    // socket inside the loop.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> own(list, ::freeaddrinfo);
    std::string alasan = "tidak terhubung";
    for (addrinfo* a = list; a; a = a->ai_next) {
        platform::Socket sock = platform::openSocket(a->ai_family, a->ai_socktype, a->ai_protocol, true);
        if (!sock) continue;
        if (::connect(sock.get(), a->ai_addr, static_cast<socklen_t>(a->ai_addrlen)) == 0) return sock;
        int err = platform::socketError();
        // A connect still in progress is finished within the remaining time. A negative result
        // means time ran out and zero means connected; any other error falls through to the checks
        // below.
        if (platform::connectPending(err)) {
            err = platform::finishConnect(sock.get(), std::chrono::milliseconds(sisaMs(deadline)));
            if (err < 0) return fail(batasHabis(s, "tidak menjawab"));
            if (err == 0) return sock;
        }
        // A refusal ends the search at once. Other errors are kept, and the next address is tried,
        // so the final message carries the error of the last address that failed.
        if (platform::connectionRefused(err)) return fail("printer " + teksSambungan(s) + " menolak sambungan");
        alasan = platform::socketErrorText(err);
    }
    return fail("printer " + teksSambungan(s) + " tidak terhubung: " + alasan);
}

Result<void> kirimSemua(const Sambungan& s, platform::SocketId sock, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        // Partial sends advance the view and loop. A zero return, or a would-block error, waits
        // for the socket to become writable against the same deadline.
        const auto n = platform::sendSome(sock, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        const int err = platform::socketError();
        if (n < 0 && platform::interrupted(err)) continue;
        if (n < 0 && !platform::wouldBlock(err))
            return fail("printer " + teksSambungan(s) + " gagal menerima data: " + platform::socketErrorText(err));
        if (!tunggu(sock, POLLOUT, deadline)) return fail(batasHabis(s, "tidak menerima data"));
    }
    return {};
}

// One status byte of a DLE EOT request.
Result<uint8_t> tanyaStatus(const Sambungan& s, platform::SocketId sock, uint8_t n, Clock::time_point deadline) {
    // The request is sent in full before the answer is awaited, and the first byte received is
    // taken as the answer.
    KTRY(kirimSemua(s, sock, escpos::statusRequest(n), deadline));
    for (;;) {
        if (!tunggu(sock, POLLIN, deadline)) return fail(batasHabis(s, "tidak menjawab"));
        char b = 0;
        const auto r = platform::recvSome(sock, &b, 1);
        if (r == 1) return static_cast<uint8_t>(b);
        if (r == 0) return fail("printer " + teksSambungan(s) + " memutus sambungan");
        const int err = platform::socketError();
        if (!platform::interrupted(err) && !platform::wouldBlock(err))
            return fail("printer " + teksSambungan(s) + ": " + platform::socketErrorText(err));
    }
}

Result<void> kirimJaringan(const Sambungan& s, const std::string& data, Clock::time_point deadline) {
    KTRY_SET(platform::Socket sock, sambungTcp(s, deadline));
    // Status 4 reads the paper roll sensor, so a printer without paper fails before any job byte
    // is sent.
    KTRY_SET(uint8_t kertas, tanyaStatus(s, sock.get(), 4, deadline));
    if (escpos::paperOut(kertas)) return fail("kertas printer " + teksSambungan(s) + " habis");
    KTRY(kirimSemua(s, sock.get(), data, deadline));
    // The answer to a request sent after the job shows that the printer has read the job.
    KTRY(tanyaStatus(s, sock.get(), 1, deadline));
    return {};
}

// A serial or parallel port by its Windows name: COM1, COM10, LPT1 (any letter case).
bool namaPort(std::string_view t) {
    for (std::string_view p : {"COM", "LPT"}) {
        // "COM" alone is refused by the size test, and the name prefix is compared lower-cased. So
        // "com3" passes, while "COMX" fails the digits test.
        if (t.size() <= p.size() || lowerASCII(t.substr(0, p.size())) != lowerASCII(p)) continue;
        const auto digits = t.substr(p.size());
        if (std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) return true;
    }
    return false;
}

// A device or file path: "/dev/usb/lp0", "\\.\COM10", "\\server\printer", "D:\struk.prn", or a port name.
bool jalurPerangkat(std::string_view t) {
    // Absolute POSIX paths, and Windows UNC or device paths, start with a slash or a backslash.
    if (t.starts_with("/") || t.starts_with("\\")) return true;
    // A drive letter needs a separator after the colon; "C:struk.prn" is not treated as a path.
    if (t.size() >= 3 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':' && (t[2] == '\\' || t[2] == '/'))
        return true;
    return namaPort(t);
}

// Runs `kerja` on a thread of its own, one at a time per process (jobs never interleave on the
// paper), and answers within `batas` whatever it does: a job still running then keeps its thread
// until its own time limits end it, and its caller gets a time-out error.
Result<void> denganBatas(const Sambungan& s, std::chrono::milliseconds batas, std::function<Result<void>()> kerja) {
    // One static mutex serves every call, including queue checks from periksaPrinter. A second job
    // waits for the lock, and that wait counts against its caller's batas.
    static std::mutex satuPerSatu;
    // The promise is shared, so the detached thread can still set its value after a caller that
    // timed out has returned and dropped the future.
    auto janji = std::make_shared<std::promise<Result<void>>>();
    auto hasil = janji->get_future();
    std::thread([janji, kerja = std::move(kerja)] {
        std::lock_guard lock(satuPerSatu);
        janji->set_value(kerja());
    }).detach();
    // The worker's own deadline in sendToPrinter starts only once it holds the lock. A job queued
    // behind another job may therefore still run to its full limit after its caller has already
    // received the time-out error.
    if (hasil.wait_for(batas) != std::future_status::ready) return fail(batasHabis(s, "tidak menjawab"));
    return hasil.get();
}

}  // namespace

// Checked in this order: empty text gives a default Sambungan, then the case-sensitive "cups:" and
// "windows:" prefixes, then device paths. Any other text is a network address.
Result<Sambungan> bacaSambungan(std::string_view teks) {
    const std::string t = trim(teks);
    Sambungan s;
    if (t.empty()) return s;
    if (t.starts_with("cups:")) {
        s.jenis = Sambungan::Jenis::Cups;
        // The name after the prefix is trimmed again: "cups:  Kasir " gives "Kasir".
        s.tujuan = trim(t.substr(5));
        if (s.tujuan.empty()) return fail("nama antrean CUPS kosong");
        return s;
    }
    if (t.starts_with("windows:")) {
        s.jenis = Sambungan::Jenis::Windows;
        s.tujuan = trim(t.substr(8));
        if (s.tujuan.empty()) return fail("nama printer Windows kosong");
        return s;
    }
    if (jalurPerangkat(t)) {
        s.jenis = Sambungan::Jenis::Berkas;
        s.tujuan = t;
        return s;
    }
    s.jenis = Sambungan::Jenis::Jaringan;
    // host:port, [IPv6]:port, or a host (or a bare IPv6 address) alone.
    std::string_view host = t;
    std::optional<std::string_view> port;
    if (t.starts_with("[")) {
        const size_t close = t.find(']');
        const std::string_view rest = close == std::string::npos ? "" : std::string_view(t).substr(close + 1);
        // The closing bracket is required, and only ":port" may follow it: "[fe80::1]x" is
        // refused.
        if (close == std::string::npos || (!rest.empty() && !rest.starts_with(":")))
            return fail("alamat printer tidak sah: " + t);
        host = std::string_view(t).substr(1, close - 1);
        if (!rest.empty()) port = rest.substr(1);
    } else if (std::count(t.begin(), t.end(), ':') == 1) {
        const size_t colon = t.find(':');
        host = std::string_view(t).substr(0, colon);
        port = std::string_view(t).substr(colon + 1);
    }
    if (port) {
        // The end check refuses trailing characters, so "9100x" fails. An empty port such as
        // "[::1]:" fails too, and "printer.local:9100" gives the host printer.local and port 9100.
        auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), s.port);
        if (ec != std::errc() || end != port->data() + port->size() || s.port < 1 || s.port > 65535)
            return fail("port printer tidak sah: " + std::string(*port));
    }
    s.tujuan = std::string(host);
    // Catches texts such as ":9100" or "[]", where the host part is empty.
    if (s.tujuan.empty()) return fail("alamat printer kosong");
    return s;
}

Result<void> periksaSambunganDisimpan(std::string_view teks) {
    KTRY_SET(Sambungan s, bacaSambungan(teks));
    // Only device and file connections need a check when saved; every other kind is accepted once
    // it parses.
    if (s.jenis != Sambungan::Jenis::Berkas) return {};
    return transport::periksaPerangkatDisimpan(s);
}

std::string teksSambungan(const Sambungan& s) {
    switch (s.jenis) {
        case Sambungan::Jenis::Kosong: return "";
        case Sambungan::Jenis::Cups: return "cups:" + s.tujuan;
        case Sambungan::Jenis::Windows: return "windows:" + s.tujuan;
        case Sambungan::Jenis::Berkas: return s.tujuan;
        case Sambungan::Jenis::Jaringan:
            // A host that contains a colon is bracketed so the text parses back the same way: host
            // "::1" with port 9100 gives "[::1]:9100".
            return (s.tujuan.find(':') != std::string::npos ? "[" + s.tujuan + "]" : s.tujuan) + ":" + std::to_string(s.port);
    }
    return "";
}

Result<void> sendToPrinter(const Sambungan& s, const std::string& data, std::chrono::milliseconds batas) {
    // The empty kind is refused before any thread is started.
    if (s.jenis == Sambungan::Jenis::Kosong) return fail("printer belum diatur");
    // s and data are copied into the worker, because its thread may outlive this call.
    return denganBatas(s, batas, [s, data, batas]() -> Result<void> {
        const auto deadline = Clock::now() + batas;
        switch (s.jenis) {
            case Sambungan::Jenis::Cups:
            // Queue kinds get no deadline of their own, so only denganBatas bounds how long their
            // callers wait.
            case Sambungan::Jenis::Windows: return transport::kirimAntrean(s, data);
            case Sambungan::Jenis::Berkas: return transport::kirimPerangkat(s, data, deadline);
            // Only Jaringan reaches this branch, because Kosong was returned above.
            default: return kirimJaringan(s, data, deadline);
        }
    });
}

Result<void> periksaPrinter(const Sambungan& s) {
    switch (s.jenis) {
        case Sambungan::Jenis::Kosong: return fail("printer belum diatur");
        case Sambungan::Jenis::Berkas: return transport::periksaPerangkat(s);
        case Sambungan::Jenis::Jaringan: {
            // The network check only connects, within one second, and the socket closes as this
            // returns; no status byte is asked.
            KTRY(sambungTcp(s, Clock::now() + 1s));
            return {};
        }
        case Sambungan::Jenis::Cups:
        case Sambungan::Jenis::Windows: break;
    }
    // A print server that does not answer must not hold the page either.
    return denganBatas(s, 3s, [s] { return transport::periksaAntrean(s); });
}

std::vector<std::string> daftarAntrean() { return transport::daftarAntrean(); }

std::string jenisAntrean() { return transport::jenisAntrean(); }

// Builds the common time-out message: "printer <connection text> <apa> (batas waktu habis)".
std::string transport::batasHabis(const Sambungan& s, std::string_view apa) {
    return "printer " + teksSambungan(s) + " " + std::string(apa) + " (batas waktu habis)";
}

}  // namespace kel
