#include "print/printer.hpp"

#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/text.hpp"
#include "print/escpos.hpp"

namespace kel {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

int sisaMs(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

std::string batasHabis(const Sambungan& s, std::string_view apa) {
    return "printer " + teksSambungan(s) + " " + std::string(apa) + " (batas waktu habis)";
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool tunggu(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, sisaMs(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return true;  // the next call reports the error
    }
}

Result<Fd> sambungTcp(const Sambungan& s, Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string port = std::to_string(s.port);
    if (int rc = ::getaddrinfo(s.tujuan.c_str(), port.c_str(), &hints, &list); rc != 0)
        return fail("alamat printer " + s.tujuan + " tidak dikenal: " + ::gai_strerror(rc));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> own(list, ::freeaddrinfo);
    std::string alasan = "tidak terhubung";
    for (addrinfo* a = list; a; a = a->ai_next) {
        Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (fd.get() < 0) continue;
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0) return fd;
        if (errno != EINPROGRESS) {
            alasan = std::strerror(errno);
            continue;
        }
        if (!tunggu(fd.get(), POLLOUT, deadline)) return fail(batasHabis(s, "tidak menjawab"));
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0) return fd;
        if (err == ECONNREFUSED) return fail("printer " + teksSambungan(s) + " menolak sambungan");
        alasan = std::strerror(err);
    }
    return fail("printer " + teksSambungan(s) + " tidak terhubung: " + alasan);
}

Result<void> tulisSemua(const Sambungan& s, int fd, std::string_view data, bool soket, Clock::time_point deadline) {
    while (!data.empty()) {
        ssize_t n = soket ? ::send(fd, data.data(), data.size(), MSG_NOSIGNAL) : ::write(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return fail("printer " + teksSambungan(s) + " gagal menerima data: " + std::strerror(errno));
        if (!tunggu(fd, POLLOUT, deadline)) return fail(batasHabis(s, "tidak menerima data"));
    }
    return {};
}

// One status byte of a DLE EOT request.
Result<uint8_t> tanyaStatus(const Sambungan& s, int fd, uint8_t n, Clock::time_point deadline) {
    KTRY(tulisSemua(s, fd, escpos::statusRequest(n), true, deadline));
    for (;;) {
        if (!tunggu(fd, POLLIN, deadline)) return fail(batasHabis(s, "tidak menjawab"));
        uint8_t b = 0;
        ssize_t r = ::recv(fd, &b, 1, 0);
        if (r == 1) return b;
        if (r == 0) return fail("printer " + teksSambungan(s) + " memutus sambungan");
        if (errno != EINTR && errno != EAGAIN) return fail("printer " + teksSambungan(s) + ": " + std::strerror(errno));
    }
}

Result<void> kirimJaringan(const Sambungan& s, const std::string& data, Clock::time_point deadline) {
    KTRY_SET(Fd fd, sambungTcp(s, deadline));
    KTRY_SET(uint8_t kertas, tanyaStatus(s, fd.get(), 4, deadline));
    if (escpos::paperOut(kertas)) return fail("kertas printer " + teksSambungan(s) + " habis");
    KTRY(tulisSemua(s, fd.get(), data, true, deadline));
    // The answer to a request sent after the job shows that the printer has read the job.
    KTRY(tanyaStatus(s, fd.get(), 1, deadline));
    return {};
}

Result<Fd> bukaBerkas(const Sambungan& s) {
    Fd fd(::open(s.tujuan.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return fail("printer " + s.tujuan + " tidak bisa dibuka: " + std::strerror(errno));
    return fd;
}

// Whether a connection could be made; the connection itself is closed again.
Result<void> terbuka(Result<Fd> fd) {
    if (!fd) return fail(fd.error());
    return {};
}

Result<void> kirimBerkas(const Sambungan& s, const std::string& data, Clock::time_point deadline) {
    KTRY_SET(Fd fd, bukaBerkas(s));
    return tulisSemua(s, fd.get(), data, false, deadline);
}

std::string cupsError() { return std::string("CUPS: ") + cupsLastErrorString(); }

Result<cups_dest_t*> tujuanCups(const std::string& antrean) {
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, antrean.c_str(), nullptr);
    if (!d) return fail("antrean CUPS " + antrean + " tidak ditemukan");
    return d;
}

Result<void> kirimCups(const Sambungan& s, const std::string& data) {
    KTRY_SET(cups_dest_t * d, tujuanCups(s.tujuan));
    cupsFreeDests(1, d);
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, s.tujuan.c_str(), "Struk Kelantra", 0, nullptr);
    if (job == 0) return fail(cupsError());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, s.tujuan.c_str(), job, "struk", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        return fail(cupsError());
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, s.tujuan.c_str());
        return fail(cupsError());
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, s.tujuan.c_str()) != IPP_STATUS_OK) return fail(cupsError());
    return {};
}

Result<void> periksaCups(const Sambungan& s) {
    KTRY_SET(cups_dest_t * d, tujuanCups(s.tujuan));
    const char* state = cupsGetOption("printer-state", d->num_options, d->options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d->num_options, d->options);
    const bool berhenti = state && std::string_view(state) == "5";
    const bool menolak = accepting && std::string_view(accepting) == "false";
    cupsFreeDests(1, d);
    if (berhenti) return fail("antrean CUPS " + s.tujuan + " berhenti");
    if (menolak) return fail("antrean CUPS " + s.tujuan + " tidak menerima pekerjaan");
    return {};
}

// Runs `kerja` on a thread of its own, one at a time per process (jobs never interleave on the
// paper), and answers within `batas` whatever it does: a job still running then keeps its thread
// until its own time limits end it, and its caller gets a time-out error.
Result<void> denganBatas(const Sambungan& s, std::chrono::milliseconds batas, std::function<Result<void>()> kerja) {
    static std::mutex satuPerSatu;
    auto janji = std::make_shared<std::promise<Result<void>>>();
    auto hasil = janji->get_future();
    std::thread([janji, kerja = std::move(kerja)] {
        std::lock_guard lock(satuPerSatu);
        janji->set_value(kerja());
    }).detach();
    if (hasil.wait_for(batas) != std::future_status::ready) return fail(batasHabis(s, "tidak menjawab"));
    return hasil.get();
}

}  // namespace

Result<Sambungan> bacaSambungan(std::string_view teks) {
    const std::string t = trim(teks);
    Sambungan s;
    if (t.empty()) return s;
    if (t.starts_with("cups:")) {
        s.jenis = Sambungan::Jenis::Cups;
        s.tujuan = trim(t.substr(5));
        if (s.tujuan.empty()) return fail("nama antrean CUPS kosong");
        return s;
    }
    if (t.starts_with("/")) {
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
        auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), s.port);
        if (ec != std::errc() || end != port->data() + port->size() || s.port < 1 || s.port > 65535)
            return fail("port printer tidak sah: " + std::string(*port));
    }
    s.tujuan = std::string(host);
    if (s.tujuan.empty()) return fail("alamat printer kosong");
    return s;
}

std::string teksSambungan(const Sambungan& s) {
    switch (s.jenis) {
        case Sambungan::Jenis::Kosong: return "";
        case Sambungan::Jenis::Cups: return "cups:" + s.tujuan;
        case Sambungan::Jenis::Berkas: return s.tujuan;
        case Sambungan::Jenis::Jaringan:
            return (s.tujuan.find(':') != std::string::npos ? "[" + s.tujuan + "]" : s.tujuan) + ":" + std::to_string(s.port);
    }
    return "";
}

Result<void> kirimKePrinter(const Sambungan& s, const std::string& data, std::chrono::milliseconds batas) {
    if (s.jenis == Sambungan::Jenis::Kosong) return fail("printer belum diatur");
    return denganBatas(s, batas, [s, data, batas]() -> Result<void> {
        const auto deadline = Clock::now() + batas;
        switch (s.jenis) {
            case Sambungan::Jenis::Cups: return kirimCups(s, data);
            case Sambungan::Jenis::Berkas: return kirimBerkas(s, data, deadline);
            default: return kirimJaringan(s, data, deadline);
        }
    });
}

Result<void> periksaPrinter(const Sambungan& s) {
    switch (s.jenis) {
        case Sambungan::Jenis::Kosong: return fail("printer belum diatur");
        case Sambungan::Jenis::Berkas: return terbuka(bukaBerkas(s));
        case Sambungan::Jenis::Jaringan: return terbuka(sambungTcp(s, Clock::now() + 1s));
        case Sambungan::Jenis::Cups: break;
    }
    // A CUPS server that does not answer must not hold the page either.
    return denganBatas(s, 3s, [s] { return periksaCups(s); });
}

std::vector<std::string> antreanCups() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) out.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    return out;
}

}  // namespace kel
