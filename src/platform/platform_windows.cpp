// The platform layer on Windows: every call takes UTF-16 made from the program's UTF-8 (wide.hpp).
// Descriptors stay the C library's (_open_osfhandle), so the rest of the program handles files
// the same way on both systems; the files themselves are opened with CreateFileW.
#include "platform/platform.hpp"
#include "platform/letters.hpp"
#include "platform/wide.hpp"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace kel::platform {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string windowsErrorText(unsigned long code) {
    wchar_t* buf = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text = n ? narrow(std::wstring_view(buf, n)) : std::string();
    if (buf) ::LocalFree(buf);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text.empty() ? fmt::format("galat Windows {}", code) : text;
}

namespace {

// The C library's errno for the Windows errors callers tell apart (a name already taken).
void setErrnoFrom(DWORD err) {
    switch (err) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        case ERROR_ACCESS_DENIED: errno = EACCES; break;
        default: errno = EIO; break;
    }
}

// A file opened with CreateFileW, handed to the C library as a descriptor.
Result<Fd> openHandle(const std::string& path, DWORD access, DWORD disposition, int crtFlags) {
    HANDLE h = ::CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        setErrnoFrom(err);
        return fail(windowsErrorText(err));
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), crtFlags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        return fail("_open_osfhandle: " + errnoText(errno));
    }
    return Fd{fd};
}

std::string knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* p = nullptr;
    std::string out;
    if (::SHGetKnownFolderPath(id, 0, nullptr, &p) == S_OK) out = narrow(p);
    ::CoTaskMemFree(p);
    return out;
}

}  // namespace

std::optional<std::string> getenvCI(const std::string& name) {
    // Windows itself matches variable names without regard to letter case.
    const std::wstring w = widen(name);
    std::vector<wchar_t> buf(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n = ::GetEnvironmentVariableW(w.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();  // set, and empty
        }
        if (n < buf.size()) return narrow(std::wstring_view(buf.data(), n));
        buf.resize(n);
    }
}

Result<void> setenv(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring w = widen(name);
    // The C library keeps a copy of the environment of its own (std::getenv reads it); it is told
    // first, because it removes a variable set to the empty text, which Windows itself can hold.
    const std::wstring v = value ? widen(*value) : std::wstring();
    ::_wputenv_s(w.c_str(), v.c_str());
    if (!::SetEnvironmentVariableW(w.c_str(), value ? v.c_str() : nullptr) && value)
        return fail(windowsErrorText(::GetLastError()));
    return {};
}

std::string executableDir() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return "";
        if (n < buf.size()) return pathText(std::filesystem::path(std::wstring(buf.data(), n)).parent_path());
        buf.resize(buf.size() * 2);
    }
}

std::string machineWideBase() {
    if (auto v = getenvCI("ProgramData"); v && !v->empty()) return *v;
    return knownFolder(FOLDERID_ProgramData);
}

std::string perUserBase() {
    if (auto v = getenvCI("LocalAppData"); v && !v->empty()) return *v;
    return knownFolder(FOLDERID_LocalAppData);
}

void closeFd(int fd) { ::_close(fd); }

// Windows has no file modes: the file takes the permissions of its folder, as any program's does.
Result<Fd> createPrivateFile(const std::string& path) { return openHandle(path, GENERIC_WRITE, CREATE_NEW, _O_WRONLY); }

Result<Fd> tryLockFile(const std::string& path) {
    KTRY_SET(Fd fd, openHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, _O_RDWR));
    OVERLAPPED whole{};
    const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd.get()));
    if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) return fd;
    const DWORD err = ::GetLastError();
    if (err == ERROR_LOCK_VIOLATION) return Fd{};
    return fail(windowsErrorText(err));
}

// The window on Windows is the browser's: nothing listens for such a request.
bool askToComeForward(int) { return false; }

Result<Fd> openForReading(const std::string& path) { return openHandle(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY); }

Result<void> replaceFile(const std::string& from, const std::string& to) {
    if (!::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(windowsErrorText(::GetLastError()));
    return {};
}

bool removeFile(const std::string& path) { return ::DeleteFileW(widen(path).c_str()) != 0; }

bool makeSharedDir(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(fsPath(path), ec);
    return !ec;
}

Result<void> makePrivateDir(const std::string& path) {
    std::error_code ec;
    const auto p = fsPath(path);
    std::filesystem::create_directories(p, ec);
    if (ec) return fail(ec.message());
    if (!std::filesystem::is_directory(p, ec)) return fail("bukan folder: " + path);
    return {};
}

Result<void> writeAndSync(Fd fd, const std::string& path, std::string_view data) {
    auto abandon = [&](const char* step, const std::string& text) {
        fd.reset();
        removeFile(path);
        return fail(fmt::format("{} {}: {}", step, path, text));
    };
    size_t off = 0;
    while (off < data.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(data.size() - off, 1u << 30));
        const int n = ::_write(fd.get(), data.data() + off, chunk);
        if (n < 0) return abandon("write", errnoText(errno));
        off += static_cast<size_t>(n);
    }
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(fd.get()))))
        return abandon("sync", windowsErrorText(::GetLastError()));
    if (::_close(fd.release()) != 0) {
        const int err = errno;
        removeFile(path);
        return fail(fmt::format("close {}: {}", path, errnoText(err)));
    }
    return {};
}

long upperLetter(long codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF) return codePoint;
    // As UTF-16: one unit, or a surrogate pair beyond the first 65 536.
    wchar_t in[2];
    int n = 1;
    if (codePoint < 0x10000) {
        in[0] = static_cast<wchar_t>(codePoint);
    } else {
        const long v = codePoint - 0x10000;
        in[0] = static_cast<wchar_t>(0xD800 + (v >> 10));
        in[1] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        n = 2;
    }
    wchar_t out[2];
    // Linguistic casing, as Unicode has it: the dotless i of Turkish is an I in capitals.
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, in, n, out, n, nullptr, nullptr, 0) != n)
        return codePoint;
    if (n == 1) return out[0];
    return 0x10000 + ((static_cast<long>(out[0]) - 0xD800) << 10) + (static_cast<long>(out[1]) - 0xDC00);
}

}  // namespace kel::platform
