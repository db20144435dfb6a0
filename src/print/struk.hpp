#pragma once
// The printed receipt: the stored sale laid out for the thermal printer's paper, in the same
// contents and order as the receipt drawn on screen, as one ESC/POS stream.
#include <string>
#include <string_view>

#include "store/struk.hpp"

namespace kel {

struct OpsiStruk {
    int kolom = 48;         // characters per line: 32 on 58 mm paper, 48 on 80 mm
    bool salinan = false;   // a reprint: "SALINAN" under the header, the drawer stays shut
    bool potong = true;     // a partial cut at the end
    bool bukaLaci = false;  // a drawer pulse for a sale paid in cash
};

// Characters per line for the paper width setting ("58" or "80"; anything else is 80 mm).
int kolomKertas(std::string_view lebar);

std::string susunStruk(const StrukPenjualan& s, const OpsiStruk& o);

// A short test page: the printer's name, the paper width and the code page's letters.
std::string halamanTes(const std::string& namaPrinter, const OpsiStruk& o);

}  // namespace kel
