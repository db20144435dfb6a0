// The printed receipt laid out from a stored sale, at 32 and 48 columns.
#include <gtest/gtest.h>

#include "print/struk.hpp"
#include "support/escpos_decode.hpp"

namespace kel {
namespace {

// Fills the shop header and sale identity fields on the passed copy, so every fixture prints the
// same header, cashier and shift lines and the same transaction id, which is also the QR payload.
StrukPenjualan toko(StrukPenjualan s) {
    s.NamaToko = "Toko Sumber Rezeki";
    s.Alamat = "Jl. Merdeka No. 17, Bandung";
    s.NPWP = "01.234.567.8-901.000";
    s.ID = "TRX-20240501-0042";
    s.Waktu = "2024-05-01 10:20:30";
    s.Kasir = "Sari";
    s.Shift = "Pagi";
    return s;
}

// Cash, one short line.
StrukPenjualan tunai() {
    // One line of 2 at 5.000 makes 10.000; paying 20.000 leaves 10.000 change, and discount and
    // tax stay zero, which the expected Diskon 0 and PPN 0 lines rely on.
    StrukPenjualan s;
    s.Metode = "TUNAI";
    s.CaraBayar = "TUNAI";
    s.Items = {CartItem{"001234", "Teh Botol", 5000, 2, "Pcs", 0, 10000}};
    s.Subtotal = 10000;
    s.Total = 10000;
    s.Bayar = 20000;
    s.Kembali = 10000;
    return toko(s);
}

// A long name with a letter outside ASCII, a discount, points redeemed and a credit settlement.
StrukPenjualan kredit() {
    // Subtotal 40.000 is the gross 25.000 + 15.000; less the 1.000 discount that is 39.000, PPN
    // 4.290 is 11% of it, and the total is 43.290. The 50 points print as 5.000, so 43.290 −
    // 10.000 down payment − 5.000 leaves the 28.290 owed.
    StrukPenjualan s;
    s.Metode = "QRIS";
    s.CaraBayar = "KREDIT";
    s.JatuhTempo = "2024-06-01";
    // CartItem fields as the expected lines read them: code, name, price, quantity, unit, line
    // discount, line total; 2 × 12.500 − 1.000 = 24.000.
    s.Items = {CartItem{"001235", "Crème Kopi Susu Gula Aren Ukuran Jumbo Sekali Edisi Spesial", 12500, 2, "Pcs", 1000, 24000},
               CartItem{"001236", "Gula", 15000, 1, "Kg", 0, 15000}};
    s.Subtotal = 40000;
    s.Diskon = 1000;
    s.PPN = 4290;
    s.Total = 43290;
    s.PoinKeluar = 50;
    s.Bayar = 10000;
    s.Sisa = 28290;
    return toko(s);
}

TEST(Struk, CashReceiptAt32ColumnsLineByLine) {
    // The four options, as the cases below show: column count, copy, paper cut and drawer kick.
    const auto c = test::bacaEscPos(susunStruk(tunai(), OpsiStruk{32, false, true, true}));
    // Amounts use dots for thousands and end at the right edge with labels on the left; the time
    // line is padded so it also ends at column 32.
    const std::vector<std::string> want = {
        "Toko Sumber Reze",  // double width: 16 characters at most
        "Jl. Merdeka No. 17, Bandung",
        "NPWP 01.234.567.8-901.000",
        std::string(32, '-'),
        "No. TRX-20240501-0042",
        "             2024-05-01 10:20:30",
        "Kasir Sari            Shift Pagi",
        std::string(32, '-'),
        "Teh Botol",
        "2 Pcs x 5.000             10.000",
        std::string(32, '-'),
        "Subtotal                  10.000",
        "Diskon                         0",
        "PPN                            0",
        std::string(32, '='),
        "TOTAL                     10.000",
        "Bayar (TUNAI)             20.000",
        "Kembali                   10.000",
        std::string(32, '-'),
        "Terima kasih telah berbelanja",
        "di Toko Sumber Rezeki",
        "Barang yang sudah dibeli tidak",
        "dapat ditukar / dikembalikan",
        "TRX-20240501-0042",
    };
    std::vector<std::string> got = c.lines;
    EXPECT_EQ(got, want);
    EXPECT_TRUE(c.init);
    // The single QR code carries the transaction id, and this sale, not being a copy, gets one cut
    // and one drawer kick.
    EXPECT_EQ(c.qr, std::vector<std::string>{"TRX-20240501-0042"});
    EXPECT_EQ(c.cuts, 1);
    EXPECT_EQ(c.drawerKicks, 1);
}

TEST(Struk, LayoutAtBothWidths) {
    struct Case {
        const char* what;
        StrukPenjualan sale;
        OpsiStruk opsi;
        std::vector<std::string> lines;  // each must be printed, in this order
        int cuts, kicks;
        bool salinan;
    };
    // The letter outside ASCII is one byte in the printed text, so this line is exactly 32 bytes,
    // the full width, and the rest of the name is dropped.
    const std::string creme32 = "Cr\x8Ame Kopi Susu Gula Aren Ukuran";  // cut at 32 columns
    const std::string creme48 = "Cr\x8Ame Kopi Susu Gula Aren Ukuran Jumbo Sekali Ed";
    // At 32 columns the 27-character item line plus a space and 24.000 would need 34, so the
    // amount moves to its own right-aligned line; at 48 it fits on one line. Turning off the cut
    // gives zero cuts; turning off the drawer or printing a copy gives zero kicks.
    const Case cases[] = {
        {"credit at 32: long name cut, discount, points, settlement", kredit(), {32, false, true, true},
         {creme32, "2 Pcs x 12.500 - disc 1.000", "                          24.000", "1 Kg x 15.000             15.000", "Diskon                     1.000",
          "TOTAL                     43.290", "Tukar Poin (50)            5.000", "DP (QRIS)                 10.000",
          "Sisa Piutang              28.290", "Jatuh Tempo           2024-06-01"},
         1, 0, false},
        {"credit at 48", kredit(), {48, false, false, true},
         {"No. TRX-20240501-0042        2024-05-01 10:20:30", creme48, "2 Pcs x 12.500 - disc 1.000               24.000",
          "Tukar Poin (50)                            5.000", "Sisa Piutang                              28.290"},
         0, 0, false},
        {"cash at 48 with the drawer", tunai(), {48, false, true, true},
         {"Bayar (TUNAI)                             20.000", "Kembali                                   10.000"}, 1, 1, false},
        {"cash without the drawer box", tunai(), {48, false, true, false}, {"Kembali                                   10.000"}, 1, 0, false},
        {"a copy: SALINAN, drawer shut", tunai(), {32, true, true, true}, {"SALINAN", "No. TRX-20240501-0042"}, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = test::bacaEscPos(susunStruk(c.sale, c.opsi));
        // Each wanted line is searched for after the previous match, so the list must appear as an
        // ordered subsequence of the output, not necessarily as adjacent lines.
        size_t from = 0;
        for (const auto& want : c.lines) {
            auto it = std::find(out.lines.begin() + static_cast<long>(from), out.lines.end(), want);
            ASSERT_NE(it, out.lines.end()) << "missing or out of order: [" << want << "]\n" << out.text();
            from = static_cast<size_t>(it - out.lines.begin()) + 1;
        }
        // Sizes are in bytes, so this width check holds only while printed text is single-byte.
        for (const auto& l : out.lines) EXPECT_LE(l.size(), static_cast<size_t>(c.opsi.kolom)) << l;
        EXPECT_EQ(out.cuts, c.cuts);
        EXPECT_EQ(out.drawerKicks, c.kicks);
        EXPECT_EQ(out.hasLine("SALINAN"), c.salinan);
        EXPECT_EQ(out.qr, std::vector<std::string>{"TRX-20240501-0042"});
        // The header comes before the lines, the totals after them, the thanks last.
        EXPECT_EQ(out.lines.front(), c.opsi.kolom == 32 ? "Toko Sumber Reze" : "Toko Sumber Rezeki");
        EXPECT_EQ(out.lines.back(), "TRX-20240501-0042");
    }
}

TEST(Struk, EmptyAddressAndTaxNumberAreLeftOut) {
    StrukPenjualan s = tunai();
    s.Alamat.clear();
    s.NPWP.clear();
    // Default options give 48 columns; with the address and tax lines skipped, the separator
    // follows the shop name directly.
    const auto c = test::bacaEscPos(susunStruk(s, OpsiStruk{}));
    EXPECT_EQ(c.lines[1], std::string(48, '-'));
    EXPECT_FALSE(c.hasLine("NPWP"));
}

TEST(Struk, PaperWidthSetting) {
    // 58 mm paper gives 32 columns, 80 mm gives 48, and an empty setting falls back to 48.
    EXPECT_EQ(kolomKertas("58"), 32);
    EXPECT_EQ(kolomKertas("80"), 48);
    EXPECT_EQ(kolomKertas(""), 48);
}

TEST(Struk, TestPageNamesThePrinterAndCuts) {
    // The options ask for a cut but no drawer kick, so zero kicks here follow from the options
    // rather than from the page being a test page.
    const auto c = test::bacaEscPos(halamanTes("EPSON TM-T82", OpsiStruk{32, false, true, false}));
    EXPECT_TRUE(c.hasLine("EPSON TM-T82"));
    EXPECT_TRUE(c.hasLine("Kertas 58 mm, 32 kolom"));
    EXPECT_TRUE(c.hasLine("\xB7\x90"));  // À É in the code page
    EXPECT_EQ(c.cuts, 1);
    EXPECT_EQ(c.drawerKicks, 0);
}

}  // namespace
}  // namespace kel
