/*
 * Helpers shared by both systems. Paths are converted to and from UTF-8 text byte for byte through
 * char8_t. Random hex text is drawn from libsodium, and errno values are turned into the C
 * library's message.
 */
#include "platform/platform.hpp"

#include <cstring>

#include <sodium.h>

namespace kel::platform {

std::filesystem::path fsPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string pathText(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string randomHex(size_t bytes) {
    // libsodium is initialized once, on the first call, before any random bytes are drawn.
    static const bool ok = sodium_init() >= 0;
    (void)ok;
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), bytes);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    // Each byte becomes two digits, high half first: 0xA7 gives "a7", so the result is twice
    // `bytes` long.
    for (unsigned char c : raw) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string errnoText(int err) { return std::strerror(err); }

}  // namespace kel::platform
