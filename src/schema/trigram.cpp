/*
 * Turns product codes, names and search patterns into sorted, distinct three-character keys,
 * lowering only A to Z. Text with any character outside space to tilde is turned away: a product
 * then gets the special key, and a pattern gets nullopt.
 */
#include "schema/trigram.hpp"

#include <algorithm>

namespace kel {

namespace {

bool polos(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

char kecil(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void tambahPotongan(std::string_view s, std::vector<std::string>& out) {
    for (size_t i = 0; i + 3 <= s.size(); ++i) out.push_back({kecil(s[i]), kecil(s[i + 1]), kecil(s[i + 2])});
}

void unik(std::vector<std::string>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

const std::string& trigramKhusus() {
    // Three NUL bytes: every ordinary key is cut from printable text, so no ordinary key can equal
    // it.
    static const std::string k(3, '\0');
    return k;
}

std::vector<std::string> trigramProduk(std::string_view kode, std::string_view nama) {
    if (!polos(kode) || !polos(nama)) return {trigramKhusus()};
    std::vector<std::string> out;
    tambahPotongan(kode, out);
    tambahPotongan(nama, out);
    unik(out);
    return out;
}

std::optional<std::vector<std::string>> trigramPola(std::string_view teks) {
    if (!polos(teks) || teks.find('\\') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> out;
    size_t awal = 0;
    // The loop runs one step past the end so the last run is closed too; for example %teh_bot
    // gives the pieces teh and bot.
    for (size_t i = 0; i <= teks.size(); ++i) {
        if (i == teks.size() || teks[i] == '%' || teks[i] == '_') {
            tambahPotongan(teks.substr(awal, i - awal), out);
            awal = i + 1;
        }
    }
    if (out.empty()) return std::nullopt;
    unik(out);
    return out;
}

}  // namespace kel
