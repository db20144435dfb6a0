/*
 * Renders an already paginated report into an A4 PDF with libharu. tulisPDF creates the document,
 * loads the regular and bold core fonts and walks the given pages; for each one it draws the
 * letterhead, the optional KPI boxes, each table section and the footer through a Kanvas. Every
 * drawing helper takes the current vertical position in millimetres and returns where the next
 * block starts, so the order of the calls fixes the layout. Page text is re-encoded by keCP1252 to
 * suit the WinAnsi fonts, and libharu errors are collected into a single message string that ends
 * the rendering.
 */
#include "report/pdf.hpp"

#include <hpdf.h>

#include <fmt/format.h>

#include "common/handle.hpp"
#include "common/text.hpp"

namespace kel {

// Decodes the UTF-8 input by hand and writes one byte per character. Code points below 0x80 and
// from 0xA0 to 0xFF are copied as their own byte, code points listed in the table become the byte
// paired with them, and everything else becomes '?'. A malformed or truncated sequence costs one
// '?' and resumes at the next byte, so one bad byte never swallows the text after it.
std::string keCP1252(const std::string& s) {
    static const std::pair<char32_t, unsigned char> khusus[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        // The length comes from the lead byte's high bits; a stray continuation byte or an invalid
        // lead leaves len at 0 and is treated as malformed here.
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char r = '?';
        for (const auto& [u, b] : khusus)
            if (u == cp) r = static_cast<char>(b);
        out += r;
    }
    return out;
}

namespace {

struct RGB {
    int r, g, b;
};

// Installed as libharu's error handler with the caller's string as user data; only the first error
// is kept, so later errors caused by that first one do not overwrite its message.
void onError(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user) {
    auto* first = static_cast<std::string*>(user);
    if (first->empty()) *first = fmt::format("galat libharu 0x{:04X} (detail {})", error_no, detail_no);
}

// Drawing in the page's own terms: millimetres from the top-left corner, as the layout is given.
class Kanvas {
public:
    // The fonts and the document stay owned by the caller; no page exists until halamanBaru is
    // called, and callers must check ada() before drawing anything.
    Kanvas(HPDF_Doc pdf, HPDF_Font regular, HPDF_Font bold) : pdf_(pdf), regular_(regular), bold_(bold) {}

    void halamanBaru() {
        page_ = HPDF_AddPage(pdf_);
        if (page_) HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    }
    bool ada() const { return page_ != nullptr; }

    void font(bool tebal, double pt) {
        size_ = pt;
        HPDF_Page_SetFontAndSize(page_, tebal ? bold_ : regular_, static_cast<HPDF_REAL>(pt));
    }
    void warnaTeks(RGB c) { text_ = c; }
    void warnaIsi(RGB c) { fill_ = c; }

    // Converts the top-left millimetre box into PDF points measured from the bottom-left corner: y
    // = 14 mm with h = 6 mm becomes a lower edge at 297 − 20 = 277 mm, which is about 785 pt.
    void kotak(double x, double y, double w, double h) {
        setFill(fill_);
        HPDF_Page_Rectangle(page_, pt(x), pt(kTinggi - y - h), pt(w), pt(h));
        HPDF_Page_Fill(page_);
    }

    void garis(double x1, double x2, double y, double tebal, RGB c) {
        HPDF_Page_SetRGBStroke(page_, c.r / 255.f, c.g / 255.f, c.b / 255.f);
        HPDF_Page_SetLineWidth(page_, pt(tebal));
        HPDF_Page_MoveTo(page_, pt(x1), pt(kTinggi - y));
        HPDF_Page_LineTo(page_, pt(x2), pt(kTinggi - y));
        HPDF_Page_Stroke(page_);
    }

    // A single-line cell: optional fill, the text vertically centred on the cell with a 1 mm inner
    // margin, aligned 'L', 'C' or 'R'. Text is never cut.
    void sel(double x, double y, double w, double h, const std::string& text, char align, bool isi = false) {
        if (isi) kotak(x, y, w, h);
        if (text.empty()) return;
        const std::string t = keCP1252(text);
        const double tw = lebarTeks(t);
        double tx = x + kMargin;
        if (align == 'R') tx = x + w - kMargin - tw;
        if (align == 'C') tx = x + (w - tw) / 2;
        // The baseline lies 0.3 font heights below the cell's middle. At 8 pt (about 2.82 mm) in a
        // 6.2 mm cell it sits 3.1 + 0.85 ≈ 3.95 mm below y.
        const double baseline = y + 0.5 * h + 0.3 * (size_ * 25.4 / 72);
        setFill(text_);
        HPDF_Page_BeginText(page_);
        HPDF_Page_TextOut(page_, pt(tx), pt(kTinggi - baseline), t.c_str());
        HPDF_Page_EndText(page_);
    }

    // A wrapping text block: words fill lines of width w, each line h high; returns the height used.
    double blok(double x, double y, double w, double h, const std::string& text) {
        if (text.empty()) return 0;
        const std::string t = keCP1252(text);
        std::vector<std::string> lines;
        std::string line;
        size_t i = 0;
        while (i < t.size()) {
            size_t j = t.find(' ', i);
            if (j == std::string::npos) j = t.size();
            const std::string word = t.substr(i, j - i);
            const std::string next = line.empty() ? word : line + " " + word;
            if (!line.empty() && lebarTeks(next) > w - 2 * kMargin) {
                lines.push_back(line);
                line = word;
            } else {
                line = next;
            }
            i = j + 1;
        }
        if (!line.empty()) lines.push_back(line);
        for (size_t k = 0; k < lines.size(); ++k) selRaw(x, y + static_cast<double>(k) * h, h, lines[k]);
        return static_cast<double>(lines.size()) * h;
    }

private:
    static constexpr double kTinggi = 297.0;  // page height, mm
    static constexpr double kMargin = 1.0;    // inner cell margin, mm
    // Converts millimetres to PDF points (1/72 inch): for example 25.4 mm gives 72 pt.
    static HPDF_REAL pt(double mm) { return static_cast<HPDF_REAL>(mm * 72.0 / 25.4); }

    double lebarTeks(const std::string& cp1252) { return HPDF_Page_TextWidth(page_, cp1252.c_str()) * 25.4 / 72.0; }
    void setFill(RGB c) { HPDF_Page_SetRGBFill(page_, c.r / 255.f, c.g / 255.f, c.b / 255.f); }
    void selRaw(double x, double y, double h, const std::string& cp1252) {
        const double baseline = y + 0.5 * h + 0.3 * (size_ * 25.4 / 72);
        setFill(text_);
        HPDF_Page_BeginText(page_);
        HPDF_Page_TextOut(page_, pt(x + kMargin), pt(kTinggi - baseline), cp1252.c_str());
        HPDF_Page_EndText(page_);
    }

    HPDF_Doc pdf_;
    HPDF_Font regular_, bold_;
    HPDF_Page page_ = nullptr;
    double size_ = 10;
    RGB text_{0, 0, 0}, fill_{255, 255, 255};
};

// The printable band runs from 15 mm to 195 mm; content starts 14 mm below the top edge.
constexpr double kKiri = 15, kLebar = 180, kAtas = 14;
constexpr RGB kHitam{25, 28, 33}, kAbu{90, 96, 104}, kEmas{180, 120, 10};

// Column types in this set are right-aligned, both in the header and in the body cells.
bool angkaTipe(const std::string& t) { return t == "angka" || t == "rupiah" || t == "persen"; }

// The shop's name and contact block sit on the left 108 mm and the title, period and print line
// sit right-aligned from 123 mm; the gold rule at +25 mm sets the returned start of the body, at
// 14 + 29 = 43 mm.
double tulisKopPDF(Kanvas& k, const Dokumen& d) {
    const double y0 = kAtas;
    k.font(true, 15);
    k.warnaTeks(kHitam);
    k.sel(kKiri, y0, 108, 7, upperASCII(d.Kop.Nama), 'L');
    k.font(false, 7.5);
    k.warnaTeks(kAbu);
    k.blok(kKiri, y0 + 7, 108, 3.6, barisKontak(d.Kop));
    k.font(true, 12);
    k.warnaTeks(kEmas);
    k.sel(123, y0, 72, 5.5, d.Judul, 'R');
    k.font(false, 8);
    k.warnaTeks(kAbu);
    k.sel(123, y0 + 5.5, 72, 4, "Periode: " + d.Periode, 'R');
    k.font(false, 6.5);
    k.warnaTeks({140, 145, 152});
    k.sel(123, y0 + 9.5, 72, 4, "Dicetak " + d.Dicetak + " oleh " + d.DicetakOleh, 'R');
    k.garis(kKiri, kKiri + kLebar, y0 + 25, 0.6, kEmas);
    k.garis(kKiri, kKiri + kLebar, y0 + 26.4, 0.15, {200, 204, 208});
    k.warnaTeks(kHitam);
    return y0 + 29;
}

// Lays out n equal boxes with 3 mm gaps: for 4 KPIs, w = (180 − 9) / 4 = 42.75 mm. The list must
// not be empty, because n is the divisor, and tulisPDF only calls this when it is not. The 17 mm
// box plus a 3 mm gap gives the +20 it returns.
double tulisKPIPDF(Kanvas& k, const std::vector<KPI>& kpi, double a) {
    const double n = static_cast<double>(kpi.size());
    const double w = (kLebar - (n - 1) * 3) / n;
    for (size_t i = 0; i < kpi.size(); ++i) {
        const double x = kKiri + static_cast<double>(i) * (w + 3);
        k.warnaIsi({246, 247, 249});
        k.kotak(x, a, w, 17);
        k.font(false, 6.5);
        k.warnaTeks({120, 125, 130});
        k.sel(x, a + 2.5, w, 4, upperASCII(kpi[i].Label), 'C');
        k.font(true, 10);
        k.warnaTeks(kHitam);
        k.sel(x, a + 7.5, w, 7, kpi[i].Nilai, 'C');
    }
    return a + 20;
}

double tulisBarisPDF(Kanvas& k, const BagianHalaman& p, const std::vector<double>& lebar, const std::vector<SelDok>& sel,
                     size_t index, bool total, double d) {
    constexpr double kTinggiBaris = 6.2;
    // A total row is tinted grey, and body rows alternate, with odd indexes slightly tinted, to
    // give zebra striping.
    const RGB isi = total ? RGB{242, 244, 247} : (index % 2 ? RGB{250, 251, 252} : RGB{255, 255, 255});
    k.font(total, 8);
    k.warnaIsi(isi);
    double x = kKiri;
    if (p.PakaiNomor) {
        k.kotak(kKiri, d, 9, kTinggiBaris);
        if (!total) {
            k.warnaTeks({120, 125, 130});
            k.sel(kKiri, d + 1.5, 9, kTinggiBaris, std::to_string(index + 1), 'C', true);
        }
        x += 9;
    }
    // When the first column is headed "Kode", its body cells are drawn in the muted grey.
    const bool kodePertama = !p.Kolom.empty() && p.Kolom[0] == "Kode";
    for (size_t i = 0; i < p.Kolom.size() && i < lebar.size(); ++i) {
        const double w = lebar[i];
        k.kotak(x, d, w, kTinggiBaris);
        // Columns without a matching cell still get their filled box, so a short row keeps the
        // grid intact.
        if (i < sel.size()) {
            RGB warna{35, 40, 48};
            if (total)
                warna = kHitam;
            else if (i == 0 && kodePertama)
                warna = {120, 125, 130};
            k.warnaTeks(warna);
            const bool kanan = i < p.Tipe.size() && angkaTipe(p.Tipe[i]);
            k.sel(x, d + 1.5, w, kTinggiBaris, sel[i].Teks, kanan ? 'R' : 'L', true);
        }
        x += w;
    }
    return d + kTinggiBaris;
}

double tulisTabelPDF(Kanvas& k, const BagianHalaman& p, double y) {
    // A continued section (Lanjutan) skips its 2 mm gap and 5 mm title, so its header row starts
    // right at y.
    if (!p.Lanjutan) {
        y += 2;
        k.font(true, 9);
        k.warnaTeks({60, 66, 74});
        k.sel(kKiri, y, kLebar, 5, p.Judul, 'L');
        y += 5;
    }
    // Column widths scaled to the printable width (less the number column when numbered).
    double jumlah = 0;
    for (double l : p.Lebar) jumlah += l;
    const double S = p.PakaiNomor ? kLebar - 9 : kLebar;
    std::vector<double> lebar;
    // Scales the relative widths to fill S: Lebar {2,1,1} with numbering gives S = 171 and widths
    // of 85.5, 42.75 and 42.75 mm. An all-zero or empty width list splits 180 mm evenly instead.
    for (size_t j = 0; j < p.Kolom.size(); ++j) {
        if (jumlah <= 0)
            lebar.push_back(kLebar / static_cast<double>(p.Kolom.size()));
        else
            lebar.push_back(j < p.Lebar.size() ? p.Lebar[j] * S / jumlah : 0);
    }

    const double c = y;
    k.font(true, 7.5);
    k.warnaIsi({238, 240, 243});
    k.warnaTeks({45, 50, 58});
    double x = kKiri;
    if (p.PakaiNomor) {
        k.kotak(kKiri, c, 9, 7);
        k.sel(kKiri, c + 1.6, 9, 7, "No", 'C', true);
        x += 9;
    }
    for (size_t j = 0; j < p.Kolom.size(); ++j) {
        k.warnaIsi({238, 240, 243});
        k.kotak(x, c, lebar[j], 7);
        const bool kanan = j < p.Tipe.size() && angkaTipe(p.Tipe[j]);
        k.sel(x, c + 1.6, lebar[j], 7, p.Kolom[j], kanan ? 'R' : 'L', true);
        x += lebar[j];
    }
    y = c + 7;
    for (size_t r = 0; r < p.Baris.size(); ++r) y = tulisBarisPDF(k, p, lebar, p.Baris[r], r, false, y);
    // The total row is passed index 0, but the total flag chooses its fill and hides its number.
    if (p.Total) y = tulisBarisPDF(k, p, lebar, *p.Total, 0, true, y);
    return y + 3;
}

// Placed at a fixed 285 mm regardless of how far the content reached.
void tulisFooterPDF(Kanvas& k, const Dokumen& d, int nomor, int total) {
    k.font(false, 7);
    k.warnaTeks({120, 125, 130});
    k.sel(kKiri, 285, 90, 5, fmt::format("{} - {}", d.Kop.Nama, d.Periode), 'L');
    k.sel(kKiri + 90, 285, 90, 5, fmt::format("Halaman {} dari {}", nomor, total), 'R');
}

}  // namespace

Result<void> tulisPDF(const std::string& path, const Dokumen& d, const std::vector<HalamanDok>& halaman) {
    std::string galat;
    // The Handle frees the document on every return path; galat has to outlive it because libharu
    // writes errors into it through onError.
    const Handle<HPDF_Doc, HPDF_Free> doc{HPDF_New(onError, &galat)};
    if (!doc) return fail("tidak bisa membuat dokumen PDF");
    HPDF_Doc pdf = doc.get();

    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    // Metadata is written as Unicode (UTF-8 in, UTF-16 in the file); page text uses the core
    // fonts' WinAnsi code page.
    HPDF_UseUTFEncodings(pdf);
    HPDF_SetCurrentEncoder(pdf, "UTF-8");
    HPDF_SetInfoAttr(pdf, HPDF_INFO_TITLE, d.Judul.c_str());
    HPDF_SetInfoAttr(pdf, HPDF_INFO_AUTHOR, d.Kop.Nama.c_str());
    HPDF_SetInfoAttr(pdf, HPDF_INFO_CREATOR, "Kelantra");
    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
    // The font lookup or the encoder setup may have reported an error without returning null, so
    // galat is checked here as well.
    if (!regular || !bold || !galat.empty()) return fail(galat.empty() ? "font Helvetica tidak tersedia" : galat);

    // The page count of the footer is known from the pagination before drawing.
    const int total = static_cast<int>(halaman.size());
    Kanvas k(pdf, regular, bold);
    for (const auto& h : halaman) {
        if (!galat.empty()) break;  // no further page once the writer is in error
        k.halamanBaru();
        if (!k.ada()) break;
        double y = tulisKopPDF(k, d);
        if (!d.KPI_.empty()) y = tulisKPIPDF(k, d.KPI_, y);
        for (const auto& p : h.Bagian) y = tulisTabelPDF(k, p, y);
        tulisFooterPDF(k, d, h.Nomor, total);
    }
    // A document that hit an error while drawing is never saved, so no partial file is written by
    // this call.
    if (!galat.empty()) return fail(galat);
    if (HPDF_SaveToFile(pdf, path.c_str()) != HPDF_OK || !galat.empty())
        return fail(galat.empty() ? "gagal menyimpan PDF" : galat);
    return {};
}

}  // namespace kel
