// The ESC/POS commands byte by byte, and texts in the printer's code page.
#include <gtest/gtest.h>

#include "print/escpos.hpp"
#include "support/escpos_decode.hpp"

namespace kel {
namespace {

using namespace escpos;

// Builds a byte string from integer values so that sequences can be written as numbers. Each value
// is narrowed to char, which keeps bytes above 0x7F as the same byte.
std::string b(std::initializer_list<int> v) {
    std::string s;
    for (int c : v) s.push_back(static_cast<char>(c));
    return s;
}

// Each case compares a command's whole output with its full expected sequence, so an extra or
// missing byte fails as well as a wrong one. The size case with 0 and 9 shows that out-of-range
// factors are clamped, not wrapped.
TEST(EscPos, CommandsAreTheirByteSequences) {
    struct Case {
        const char* what;
        std::string got, want;
    };
    const Case cases[] = {
        {"init selects PC858", init(), b({0x1B, 0x40, 0x1B, 0x74, 19})},
        {"centre", align(Align::Tengah), b({0x1B, 0x61, 1})},
        {"right", align(Align::Kanan), b({0x1B, 0x61, 2})},
        {"bold on", bold(true), b({0x1B, 0x45, 1})},
        {"bold off", bold(false), b({0x1B, 0x45, 0})},
        {"double size", size(2, 2), b({0x1D, 0x21, 0x11})},
        {"double height", size(1, 2), b({0x1D, 0x21, 0x01})},
        {"normal size", size(1, 1), b({0x1D, 0x21, 0x00})},
        {"size is kept within 1..8", size(0, 9), b({0x1D, 0x21, 0x07})},
        {"feed", feed(3), b({0x1B, 0x64, 3})},
        {"partial cut after feeding", partialCut(4), b({0x1D, 0x56, 66, 4})},
        {"drawer pulse on pin 2", drawerKick(), b({0x1B, 0x70, 0, 25, 250})},
        {"paper sensor status", statusRequest(4), b({0x10, 0x04, 4})},
        {"printer status", statusRequest(1), b({0x10, 0x04, 1})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(EscPos, QrCodeStoresThenPrintsTheData) {
    const std::string id = "TRX-20240501-0042";
    // The length field of each block counts the bytes that follow it. The store block holds the
    // 17-byte id plus three bytes, so its length is 20.
    const std::string want = b({0x1D, 0x28, 0x6B, 4, 0, 49, 65, 50, 0})       // model 2
                             + b({0x1D, 0x28, 0x6B, 3, 0, 49, 67, 6})         // module size 6
                             + b({0x1D, 0x28, 0x6B, 3, 0, 49, 69, 49})        // error correction M
                             + b({0x1D, 0x28, 0x6B, 20, 0, 49, 80, 48}) + id  // 17 bytes + 3
                             + b({0x1D, 0x28, 0x6B, 3, 0, 49, 81, 48});       // print
    EXPECT_EQ(qr(id, 6), want);

    // A datum longer than 255 bytes carries its length in two bytes.
    const std::string big(300, 'A');
    const std::string q = qr(big, 3);
    // The two bytes just before these three are the store block's length, low byte first: 300 + 3
    // = 303 gives 47, then 1.
    const size_t at = q.find(b({49, 80, 48}));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(q[at - 2]), (303 & 0xFF));
    EXPECT_EQ(static_cast<unsigned char>(q[at - 1]), (303 >> 8));
    // The decoder has to read the two-byte length to get the whole 300-byte datum back.
    EXPECT_EQ(test::bacaEscPos(q).qr, std::vector<std::string>{big});
}

TEST(EscPos, PaperSensorStatus) {
    // Only the last of these values counts as out of paper. A near-end report on its own still
    // lets the job print.
    EXPECT_FALSE(paperOut(0x12));  // paper present
    EXPECT_FALSE(paperOut(0x1E));  // near end only
    EXPECT_TRUE(paperOut(0x72));   // end sensor
}

TEST(EscPos, TextInTheCodePage) {
    struct Case {
        const char* what;
        std::string in, want;
    };
    const Case cases[] = {
        {"ASCII unchanged", "Gula Pasir 1kg @Rp", "Gula Pasir 1kg @Rp"},
        {"Latin-1 letters", "Café Crème Über Niño", "Caf\x82 Cr\x8Ame \x9A" "ber Ni\xA4o"},
        {"signs of the code page", "½ ° · € £", "\xAB \xF8 \xFA \xD5 \x9C"},
        {"typographic dashes and quotes", "“Kopi” — ‘Teh’ – …", "\"Kopi\" - 'Teh' - ..."},
        {"control bytes never pass", "A\x1B@B\x1D" "V\tC\nD\x7F", "A @B V C D "},
        {"no-break space", "Rp\xC2\xA0" "5.000", "Rp 5.000"},
        {"characters outside the code page", "日本 😀 Ω", "?? ? ?"},
        {"broken UTF-8", "a\xC3(b\xE2\x82z\xF0", "a?(b??z?"},
        {"overlong and surrogate forms", "\xC0\xAF \xED\xA0\x80", "?? ???"},
        {"bytes that never lead", "\xF8\x88\x80\x80\x80x", "?????x"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.in), c.want) << c.what;
}

}  // namespace
}  // namespace kel
