/*
 * POSIX side of the platform layer: environment lookup with a case-blind fallback, well-known base
 * folders, owner-only files and folders, an flock-based single-instance lock, and durable writes.
 * Every descriptor opened here carries O_CLOEXEC, so children never inherit one. writeAndSync
 * takes over the Fd that createPrivateFile returns and closes it itself. Once writeAndSync has
 * succeeded, replaceFile can rename the finished file over its target. upperLetter upper-cases
 * ASCII by arithmetic and other code points through the C.UTF-8 locale when it exists.
 */
#include "platform/platform.hpp"
#include "platform/letters.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

// The raw process environment, walked by hand because getenv only matches names exactly.
extern char** environ;

namespace kel::platform {

std::optional<std::string> getenvCI(const std::string& name) {
    // The exact match is tried first, so PATH wins over a variable spelled Path.
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        // n is the name's length: in "Home=/x" the '=' sits at offset 4, and only names of the
        // requested length are compared.
        size_t n = static_cast<size_t>(eq - *e);
        if (n == name.size() && strncasecmp(*e, name.c_str(), n) == 0) return std::string(eq + 1);
    }
    return std::nullopt;
}

Result<void> setenv(const std::string& name, const std::optional<std::string>& value) {
    // The argument 1 overwrites an existing value instead of keeping it.
    int rc = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    if (rc != 0) return fail(errnoText(errno));
    return {};
}

std::string executableDir() {
    char buf[4096];
    // readlink writes no terminator, so the returned length builds the string and one byte of the
    // buffer is left spare.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string p(buf, static_cast<size_t>(n));
    auto slash = p.rfind('/');
    // A program directly under the root, such as "/app", gives "/" rather than an empty text.
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : p.substr(0, slash));
}

std::string machineWideBase() {
    auto v = getenvCI("ProgramData");
    if (v && !v->empty()) return *v;
    return "/var/lib";
}

std::string perUserBase() {
    auto v = getenvCI("LocalAppData");
    if (v && !v->empty()) return *v;
    if (auto x = getenvCI("XDG_DATA_HOME"); x && !x->empty()) return *x;
    // HOME=/home/u gives /home/u/.local/share; with none of the three variables set the result is
    // "".
    if (auto h = getenvCI("HOME"); h && !h->empty()) return *h + "/.local/share";
    return "";
}

void closeFd(int fd) { ::close(fd); }

Result<Fd> tryLockFile(const std::string& path) {
    // O_CLOEXEC keeps the lock's descriptor out of every child, so no child can keep the lock
    // alive after we exit.
    Fd fd{::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)};
    if (!fd) return fail(errnoText(errno));
    // LOCK_NB never waits: EWOULDBLOCK means another holder and yields an empty Fd, EINTR retries,
    // and any other error fails.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return Fd{};
        if (errno != EINTR) return fail(errnoText(errno));
    }
    return fd;
}

// kill with 0 or a negative id would signal a whole process group, so only a positive pid is sent
// SIGUSR1.
bool askToComeForward(int pid) { return pid > 0 && ::kill(pid, SIGUSR1) == 0; }

Result<Fd> createPrivateFile(const std::string& path) {
    // O_EXCL makes the open fail with EEXIST when the name already exists, even as a symbolic
    // link.
    Fd fd{::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600)};
    if (!fd) return fail(errnoText(errno));
    return fd;
}

Result<Fd> openForReading(const std::string& path) {
    Fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (!fd) return fail(errnoText(errno));
    return fd;
}

Result<void> replaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(errnoText(errno));
    return {};
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool makeSharedDir(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return false;
    ::chmod(path.c_str(), 0755);  // made through the umask; an old folder of another owner stays as it is
    return true;
}

Result<void> makePrivateDir(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return fail(ec.message());
    // The path must really be a folder before chmod narrows it; an existing folder is narrowed to
    // 0700 as well.
    if (!std::filesystem::is_directory(path, ec)) return fail("bukan folder: " + path);
    if (::chmod(path.c_str(), 0700) != 0) return fail(errnoText(errno));
    return {};
}

Result<void> writeAndSync(Fd fd, const std::string& path, std::string_view data) {
    // errno is passed in at each call because reset and unlink can change it before the message is
    // built.
    auto abandon = [&](const char* step, int err) {
        fd.reset();
        ::unlink(path.c_str());
        return fail(fmt::format("{} {}: {}", step, path, errnoText(err)));
    };
    // The creation mode passes through the umask; the file is owner-only whatever it is.
    if (::fchmod(fd.get(), 0600) != 0) return abandon("chmod", errno);
    size_t off = 0;
    while (off < data.size()) {
        // write may accept fewer bytes than asked; the loop resumes at off, e.g. 10 000 bytes
        // taken as 8192 and then 1808.
        const ssize_t n = ::write(fd.get(), data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write", errno);
        }
        off += static_cast<size_t>(n);
    }
    // fsync must come before close, so the text is on disk before success is reported.
    if (::fsync(fd.get()) != 0) return abandon("sync", errno);
    // release takes the descriptor out of the Fd so it is closed exactly once, here; errno is
    // saved before unlink can overwrite it.
    if (::close(fd.release()) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return fail(fmt::format("close {}: {}", path, errnoText(err)));
    }
    return {};
}

long upperLetter(long codePoint) {
    // The facet is looked up once; the locale is a static, so the pointer to its facet stays valid
    // for the program's life.
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>* {
        try {
            static const std::locale loc("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(loc);
        } catch (const std::exception&) {
            return nullptr;  // no UTF-8 locale: ASCII letters only
        }
    }();
    // 'a' (97) becomes 'A' (65); other values below 0x80, negative ones included, come back
    // unchanged.
    if (codePoint < 0x80) return codePoint >= 'a' && codePoint <= 'z' ? codePoint - 32 : codePoint;
    return facet ? static_cast<long>(facet->toupper(static_cast<wchar_t>(codePoint))) : codePoint;
}

}  // namespace kel::platform
