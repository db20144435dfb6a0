/*
 * Small text helpers: ASCII-only case changes and trimming, strict and lenient number parsing,
 * identifier sanitising, escaped quoting for messages, and base64 through libsodium. Each function
 * works on its argument alone. The base64 pair first initialises libsodium and answers empty or
 * nothing when that fails.
 */
#include "common/text.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include <fmt/format.h>
#include <sodium.h>

namespace kel {

std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string upperASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    auto b = s.find_first_not_of(ws);
    // Empty text, or text made only of whitespace, yields an empty string.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

std::optional<int64_t> parseIntStrict(std::string_view s) {
    if (s.empty()) return std::nullopt;
    size_t start = (s[0] == '+') ? 1 : 0;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v);
    // A lone "+" is refused by the start check, and a leading "-" is left to from_chars. Overflow,
    // spaces or trailing characters all give nothing, so "+42" reads 42 but "42 " fails.
    if (ec != std::errc() || p != s.data() + s.size() || start == s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseLeadingNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    size_t j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t digits = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++digits;
    }
    // Only a leading number is read and the rest is ignored: "12.5kg" gives 12.5 and "-.5" gives
    // -0.5, while "kg" or "." gives nothing.
    if (digits == 0) return std::nullopt;
    // Optional exponent, only when complete.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        size_t ed = 0;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++ed;
        // An exponent without digits is not taken, so "3e" reads as 3.
        if (ed > 0) j = k;
    }
    std::string num(s.substr(i, j - i));
    return std::strtod(num.c_str(), nullptr);
}

std::string safeIdent(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A byte of 0x80 or more starts a multi-byte character, so a two-byte letter such as "é"
        // becomes a single "_" rather than two.
        if (c >= 0x80) {
            // One replacement per UTF-8 character: skip its continuation bytes.
            out.push_back('_');
            while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ++i;
        } else if (std::isalnum(c) || c == '_' || c == '-') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('_');
        }
    }
    return out;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Other control bytes are written as a two-digit hex escape, so byte 1 appears as
                // \x01.
                if (c < 0x20 || c == 0x7F)
                    out += fmt::format("\\x{:02x}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string firstLine(std::string_view s) {
    auto nl = s.find('\n');
    // When the text starts with a newline, the whole text is trimmed instead, so a newline
    // followed by "abc" gives "abc".
    if (nl == std::string_view::npos || nl == 0) return trim(s);
    return trim(s.substr(0, nl));
}

std::string base64Encode(std::string_view bytes) {
    if (sodium_init() < 0) return {};
    const size_t len = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(len, '\0');
    sodium_bin2base64(out.data(), len, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(len - 1);  // drop the terminating NUL
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (sodium_init() < 0) return std::nullopt;
    // Three bytes per four characters, plus slack, bounds the output: "QUJD" gets a 6-byte buffer
    // and n of 3. Spaces, CR and LF in the text are skipped, so wrapped base64 decodes.
    std::string out(text.size() * 3 / 4 + 3, '\0');
    size_t n = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \r\n",
                          &n, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(n);
    return out;
}

}  // namespace kel
