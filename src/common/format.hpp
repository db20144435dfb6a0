#pragma once
// Indonesian number notation: "." between groups of three digits, "," before decimals.
#include <string>

namespace kel {

std::string fmtAngka(int decimals, double value);
std::string fmtRupiah(double value);
std::string fmtRupiahRingkas(double value);

// Plain decimal notation with the fewest digits that read back as the same double
// (0.11 -> "0.11", 12 -> "12"); used where a number is stored as text.
std::string shortestDecimal(double value);

}  // namespace kel
