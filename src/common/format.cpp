/*
 * Writes numbers in Indonesian notation. fmtAngka does the rounding and digit splitting,
 * groupThousands inserts the dots, and the rupiah functions build on fmtAngka. shortestDecimal
 * stands apart and writes plain "." decimals.
 */
#include "common/format.hpp"

#include <cmath>

#include <fmt/format.h>

namespace kel {

namespace {

std::string groupThousands(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    out.reserve(n + n / 3);
    for (size_t i = 0; i < n; ++i) {
        // A dot goes before each digit that starts a group of three counted from the right, so
        // "1234567" becomes "1.234.567".
        if (i > 0 && (n - i) % 3 == 0) out.push_back('.');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::string fmtAngka(int decimals, double value) {
    if (!std::isfinite(value)) return "0";
    const bool negative = std::signbit(value);
    double mag = std::fabs(value);
    std::string intDigits;
    std::string fracDigits;
    if (decimals > 0) {
        const double p = std::pow(10.0, decimals);
        // Rounding happens on the scaled integer. With decimals 2, -1234.5 scales to 123450, which
        // splits into 1234 and "50". The fraction trims to "5", and the result is "-1.234,5".
        const double scaled = std::round(mag * p);  // half away from zero
        if (scaled < 9.0e15) {
            const auto s = static_cast<long long>(scaled);
            const auto pi = static_cast<long long>(p);
            intDigits = std::to_string(s / pi);
            fracDigits = fmt::format("{:0{}d}", s % pi, decimals);
            while (!fracDigits.empty() && fracDigits.back() == '0') fracDigits.pop_back();
        } else {
            // Beyond exact integer range the fraction carries no information.
            intDigits = fmt::format("{:.0f}", std::round(mag));
        }
    } else {
        intDigits = fmt::format("{:.0f}", std::trunc(mag));
    }
    std::string out = groupThousands(intDigits);
    if (!fracDigits.empty()) out += "," + fracDigits;
    // A value that rounds to zero, such as -0.004 with two decimals, is written without a minus
    // sign.
    const bool nonZero = intDigits.find_first_not_of('0') != std::string::npos || !fracDigits.empty();
    if (negative && nonZero) out.insert(out.begin(), '-');
    return out;
}

std::string fmtRupiah(double value) {
    if (!std::isfinite(value)) return "Rp 0";
    return "Rp " + fmtAngka(0, std::round(value));
}

std::string fmtRupiahRingkas(double value) {
    const double mag = std::fabs(value);
    if (mag >= 1e9) return fmtAngka(1, value / 1e9) + " M";
    // 2500000 gives "2,5 jt", while 2000000 gives "2 jt" because fmtAngka drops the all-zero
    // fraction.
    if (mag >= 1e6) return fmtAngka(1, value / 1e6) + " jt";
    return fmtAngka(0, value);
}

std::string shortestDecimal(double value) {
    if (!std::isfinite(value)) return "0";
    // {fmt}'s default formatting is the shortest round-trip form; spell exponents out.
    std::string s = fmt::format("{}", value);
    if (s.find_first_of("eE") == std::string::npos) {
        if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
        return s;
    }
    // For exponent forms, the fixed precision grows until strtod reads the text back as the same
    // double, so 1e-7 ends as "0.0000001".
    for (int prec = 0; prec <= 40; ++prec) {
        std::string t = fmt::format("{:.{}f}", value, prec);
        if (std::strtod(t.c_str(), nullptr) == value) return t;
    }
    return fmt::format("{:f}", value);
}

}  // namespace kel
