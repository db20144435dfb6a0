// The ways to a printer on Linux: a device file, written without blocking under the job's time
// limit, and a CUPS queue, which takes the job raw.
#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "print/transport.hpp"

namespace kel::transport {

namespace {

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

// Waits until the device takes more bytes; false when the deadline passed.
bool bisaDitulis(int fd, Clock::time_point deadline) {
    for (;;) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, ms > 0 ? static_cast<int>(ms) : 0);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return true;  // the next write reports the error
    }
}

std::string bukanPerangkat(const std::string& path) {
    return "printer " + path + " bukan perangkat printer (harus perangkat seperti /dev/usb/lp0 atau /dev/ttyUSB0)";
}

// A device connection is a character device and nothing else: a job written into a regular file
// would overwrite its first bytes. The path is looked at before it is opened (opening a pipe or a
// terminal already does something) and what was opened is looked at again before a byte is
// written, so a path swapped in between is refused too.
Result<Fd> bukaBerkas(const Sambungan& s) {
    struct stat st {};
    if (::stat(s.tujuan.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) return fail(bukanPerangkat(s.tujuan));
    Fd fd(::open(s.tujuan.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return fail("printer " + s.tujuan + " tidak bisa dibuka: " + std::strerror(errno));
    if (::fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode)) return fail(bukanPerangkat(s.tujuan));
    return fd;
}

std::string cupsError() { return std::string("CUPS: ") + cupsLastErrorString(); }

Result<cups_dest_t*> tujuanCups(const std::string& antrean) {
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, antrean.c_str(), nullptr);
    if (!d) return fail("antrean CUPS " + antrean + " tidak ditemukan");
    return d;
}

Result<void> bukanDiSini(const Sambungan& s) {
    return fail("printer Windows " + s.tujuan + " hanya bisa dipakai di Windows; di sini pakai antrean CUPS (cups:NAMA)");
}

}  // namespace

Result<void> kirimPerangkat(const Sambungan& s, const std::string& data, Clock::time_point deadline) {
    KTRY_SET(Fd fd, bukaBerkas(s));
    std::string_view rest = data;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd.get(), rest.data(), rest.size());
        if (n > 0) {
            rest.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return fail("printer " + teksSambungan(s) + " gagal menerima data: " + std::strerror(errno));
        if (!bisaDitulis(fd.get(), deadline)) return fail(batasHabis(s, "tidak menerima data"));
    }
    return {};
}

Result<void> periksaPerangkat(const Sambungan& s) {
    KTRY(bukaBerkas(s));
    return {};
}

Result<void> periksaPerangkatDisimpan(const Sambungan& s) {
    struct stat st {};
    if (::stat(s.tujuan.c_str(), &st) == 0) {
        if (!S_ISCHR(st.st_mode)) return fail(bukanPerangkat(s.tujuan));
        return {};
    }
    if (errno == ENOENT && s.tujuan.starts_with("/dev/")) return {};
    return fail(bukanPerangkat(s.tujuan));
}

Result<void> kirimAntrean(const Sambungan& s, const std::string& data) {
    if (s.jenis != Sambungan::Jenis::Cups) return bukanDiSini(s);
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

Result<void> periksaAntrean(const Sambungan& s) {
    if (s.jenis != Sambungan::Jenis::Cups) return bukanDiSini(s);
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

std::string jenisAntrean() { return "cups"; }

std::vector<std::string> daftarAntrean() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) out.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    return out;
}

}  // namespace kel::transport
