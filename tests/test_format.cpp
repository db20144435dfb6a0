/*
 * Table-driven checks of the text helpers. fmtAngka writes numbers with "." between thousands and
 * "," before decimals, and fmtRupiah and fmtRupiahRingkas build money text on top of it.
 * shortestDecimal gives a plain dot-decimal, isDateYMD accepts only exact YYYY-MM-DD calendar
 * dates, and quoted wraps text in escaped double quotes.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "common/clock.hpp"
#include "common/format.hpp"
#include "common/text.hpp"

namespace kel {
namespace {

// One fmtAngka expectation: the decimals asked for, the input, and the exact text wanted.
struct AngkaCase {
    int decimals;
    double value;
    const char* want;
};

// With a nonzero decimals count the value is rounded and trailing zeros are dropped, so 12.96 at 1
// decimal becomes 13 and prints "13", not "13,0"; NaN and both infinities print as "0".
TEST(Format, AngkaGroupsDigitsAndRoundsHalfAwayFromZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const AngkaCase cases[] = {
        {0, 0, "0"},
        {0, 1234567, "1.234.567"},
        {0, 999, "999"},
        {0, 1000, "1.000"},
        {0, 12.9, "12"},         // 0 decimals truncates, never rounds
        {0, -1234.7, "-1.234"},
        {0, -0.4, "0"},          // written as zero: no sign
        {1, -0.5, "-0,5"},
        {1, 99.96, "100"},       // the carry raises the integer part
        {1, 12.96, "13"},
        {1, 12.5, "12,5"},
        {1, 12.0, "12"},
        {2, 1234.5, "1.234,5"},
        {2, 1.05, "1,05"},
        {2, -0.001, "0"},
        {0, nan, "0"},
        {2, inf, "0"},
        {0, -inf, "0"},
        {0, 1e21, "1.000.000.000.000.000.000.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(fmtAngka(c.decimals, c.value), c.want) << c.decimals << " " << c.value;
}

TEST(Format, RupiahAndShortForm) {
    const std::pair<double, const char*> rupiah[] = {
        {1500000.5, "Rp 1.500.001"}, {-2500, "Rp -2.500"}, {-0.4, "Rp 0"},
        {std::numeric_limits<double>::quiet_NaN(), "Rp 0"}, {0, "Rp 0"}, {2.5, "Rp 3"},
    };
    // Unlike fmtAngka with 0 decimals, fmtRupiah rounds to whole rupiah: 2.5 gives "Rp 3" and
    // 1500000.5 gives "Rp 1.500.001".
    for (const auto& [v, want] : rupiah) EXPECT_EQ(fmtRupiah(v), want) << v;

    // Millions get "jt" with at most one decimal (1250000 gives "1,3 jt") and billions get "M".
    // 999999999 stays in millions and rounds to "1.000 jt", and amounts below a million are
    // truncated as with fmtAngka at 0 decimals.
    const std::pair<double, const char*> ringkas[] = {
        {999999, "999.999"}, {1000000, "1 jt"}, {1250000, "1,3 jt"}, {2500000000.0, "2,5 M"},
        {-3000000, "-3 jt"}, {15750.8, "15.750"}, {999999999, "1.000 jt"},
    };
    for (const auto& [v, want] : ringkas) EXPECT_EQ(fmtRupiahRingkas(v), want) << v;
}

TEST(Format, ShortestDecimalRoundTrips) {
    const std::pair<double, const char*> cases[] = {{0.11, "0.11"}, {0.1, "0.1"}, {12, "12"}, {0, "0"},
                                                    {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"}};
    // 1e21 must come out with every digit, with no exponent.
    for (const auto& [v, want] : cases) EXPECT_EQ(shortestDecimal(v), want) << v;
}

// Leap years follow the Gregorian rule (2000 yes, 1900 no); padding, separators, sign and trailing
// blanks must all be exact.
TEST(Text, DateValidatorTakesOnlyRealCalendarDatesWrittenExactly) {
    const std::pair<const char*, bool> cases[] = {
        {"2025-01-31", true},  {"2024-02-29", true},   {"2000-02-29", true},   {"2025-12-01", true},
        {"2025-02-29", false}, {"1900-02-29", false},  {"2025-04-31", false},  {"2025-13-01", false},
        {"2025-00-10", false}, {"2025-01-00", false},  {"2025-1-01", false},   {"2025/01/01", false},
        {"2025-01-01 ", false}, {"+025-01-01", false}, {"2025-0a-01", false},  {"", false},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(isDateYMD(text), want) << "'" << text << "'";
}

TEST(Text, QuotedEscapesQuotesBackslashesAndControlCharacters) {
    const std::pair<std::string, const char*> cases[] = {
        {"ABC", R"("ABC")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"baris\nbaru\r\ttab", R"("baris\nbaru\r\ttab")"},
        {std::string("nol\0dan\x7f", 8), R"("nol\x00dan\x7f")"},
        {"kopi é", R"("kopi é")"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(quoted(text), want);
}

}  // namespace
}  // namespace kel
