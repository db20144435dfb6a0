/*
 * Builds ESC/POS command strings from fixed byte sequences and converts UTF-8 text into
 * single-byte PC858 output. Each command function returns a self-contained byte string with its
 * numeric arguments clamped to the range that command takes, so callers can concatenate them in
 * any order. text walks its input one code point at a time with decodeUtf8. It maps each code
 * point through plain ASCII, the Latin-1 table or substitute, so every code point becomes one or
 * more printable bytes.
 */
#include "print/escpos.hpp"

#include <algorithm>
#include <array>

namespace kel::escpos {

namespace {

constexpr char ESC = 0x1B, GS = 0x1D, DLE = 0x10, EOT = 0x04;

// Each int is narrowed to one char, so values must fit in 0..255; the command functions clamp
// their arguments before calling this.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// PC858 bytes of U+00A0..U+00FF (no-break space printed as a plain blank).
constexpr std::array<uint8_t, 96> kLatin1 = {
    0x20, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,
};

// The code point at `i` and the number of bytes it takes; (0xFFFD, 1) for broken UTF-8.
std::pair<char32_t, size_t> decodeUtf8(std::string_view s, size_t i) {
    // Requires i < s.size(); text only calls this while bytes remain.
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    size_t n = 0;  // lead bytes C0, C1 and F5..FF never start a character
    if (b0 >= 0xC2 && b0 < 0xE0)
        n = 2;
    else if (b0 >= 0xE0 && b0 < 0xF0)
        n = 3;
    else if (b0 >= 0xF0 && b0 < 0xF5)
        n = 4;
    // A sequence cut off by the end of the string counts as one broken byte. Decoding then resumes
    // at the following byte, so each leftover byte gives its own replacement.
    if (n == 0 || i + n > s.size()) return {0xFFFD, 1};
    // The mask keeps the lead byte's payload bits: 0x1F for n=2, 0x0F for n=3, 0x07 for n=4. For
    // "é" (C3 A9), cp starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9. Two-byte overlong
    // forms were already refused, because C0 and C1 are not accepted as lead bytes.
    char32_t cp = b0 & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are broken text too.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0xFFFD, 1};
    return {cp, n};
}

std::string_view substitute(char32_t cp) {
    switch (cp) {
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return "-";
        case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
        case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "\"";
        case 0x2026: return "...";
        // These returned bytes are already in the printer's code page, not UTF-8, and they bypass
        // kLatin1.
        case 0x2022: return "\xFA";  // bullet as the middle dot
        case 0x20AC: return "\xD5";  // euro sign
        default: return "?";
    }
}

}  // namespace

// text assumes PC858, so this must be sent before any text for the code page to match.
std::string init() { return bytes({ESC, '@', ESC, 't', kCodePagePC858}); }

std::string align(Align a) { return bytes({ESC, 'a', static_cast<int>(a)}); }

std::string bold(bool on) { return bytes({ESC, 'E', on ? 1 : 0}); }

std::string size(int width, int height) {
    // Each factor is stored as its value minus one: width 2 and height 3 give (1 << 4) | 2 = 0x12.
    const int w = std::clamp(width, 1, 8) - 1, h = std::clamp(height, 1, 8) - 1;
    return bytes({GS, '!', (w << 4) | h});
}

std::string feed(int lines) { return bytes({ESC, 'd', std::clamp(lines, 0, 255)}); }

std::string partialCut(int feedLines) { return bytes({GS, 'V', 66, std::clamp(feedLines, 0, 255)}); }

std::string drawerKick() { return bytes({ESC, 'p', 0, 25, 250}); }

std::string qr(std::string_view data, int moduleSize) {
    // Data past 7089 bytes is cut off rather than refused.
    data = data.substr(0, 7089);
    const size_t stored = data.size() + 3;  // cn, fn, m before the data
    std::string out;
    out += bytes({GS, '(', 'k', 4, 0, 49, 65, 50, 0});                          // model 2
    out += bytes({GS, '(', 'k', 3, 0, 49, 67, std::clamp(moduleSize, 1, 16)});  // module size
    out += bytes({GS, '(', 'k', 3, 0, 49, 69, 49});                             // error correction M
    // The length goes low byte then high byte and also counts the three bytes 49 80 48. For 100
    // bytes of data, stored is 103, giving 103 and 0. For 7089 bytes, stored is 7092 = 0x1BB4,
    // giving 0xB4 and 0x1B.
    out += bytes({GS, '(', 'k', static_cast<int>(stored & 0xFF), static_cast<int>(stored >> 8), 49, 80, 48});
    out += data;                                                                // store the data
    out += bytes({GS, '(', 'k', 3, 0, 49, 81, 48});                             // print it
    return out;
}

std::string statusRequest(uint8_t n) { return bytes({DLE, EOT, std::clamp<int>(n, 1, 4)}); }

std::string text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        auto [cp, n] = decodeUtf8(utf8, i);
        i += n;
        // C0 controls, DEL and C1 controls are checked before the ASCII branch, so none of them
        // reaches the output as a byte. Broken UTF-8 arrives here as 0xFFFD and falls through to
        // substitute, which gives "?".
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))
            out.push_back(' ');
        else if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp <= 0xFF)
            out.push_back(static_cast<char>(kLatin1[cp - 0xA0]));
        else
            out += substitute(cp);
    }
    return out;
}

}  // namespace kel::escpos
