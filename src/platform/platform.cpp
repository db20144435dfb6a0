#include "platform/platform.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include <sodium.h>

extern char** environ;

namespace kel::platform {

std::optional<std::string> getenvCI(const std::string& name) {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        size_t n = static_cast<size_t>(eq - *e);
        if (n == name.size() && strncasecmp(*e, name.c_str(), n) == 0) return std::string(eq + 1);
    }
    return std::nullopt;
}

Result<void> setenv(const std::string& name, const std::optional<std::string>& value) {
    int rc = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    if (rc != 0) return fail(errnoText(errno));
    return {};
}

std::string executableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string p(buf, static_cast<size_t>(n));
    auto slash = p.rfind('/');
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
    if (auto h = getenvCI("HOME"); h && !h->empty()) return *h + "/.local/share";
    return "";
}

std::string randomHex(size_t bytes) {
    static const bool ok = sodium_init() >= 0;
    (void)ok;
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), bytes);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : raw) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string errnoText(int err) { return std::strerror(err); }

}  // namespace kel::platform
