// Report files: export names, PDF and XLSX written from the fixture and read back with outside
// tools (pdfinfo, pdftotext, unzip), the confinement of opened files, the folder listing, and every
// reporting operation through the operation table.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "app/operations.hpp"
#include "common/format.hpp"
#include "platform/open.hpp"
#include "platform/platform.hpp"
#include "report/files.hpp"
#include "report/pdf.hpp"
#include "report/xlsx.hpp"
#include "report_fixture.hpp"

namespace fs = std::filesystem;

namespace kel {
namespace {

// The files are read back with outside tools (pdfinfo, pdftotext, unzip). A Windows test program
// under Wine cannot start those Linux programs: there the checks that need them are left out (and
// whole tests made of them skipped); the Windows end-to-end test reads the Windows program's PDF
// and XLSX files back with poppler and openpyxl instead.
#ifdef _WIN32
constexpr bool kReadBackTools = false;
// On Windows builds this macro ends a test that needs the outside tools at once, as skipped. Tests
// that only partly need the tools test kReadBackTools instead and drop just those checks.
#define KEL_READS_BACK_WITH_TOOLS() GTEST_SKIP() << "reads the files back with Linux tools, which Wine cannot start"
#else
constexpr bool kReadBackTools = true;
// On other platforms the macro expands to a do-nothing expression, so the test body runs in full.
#define KEL_READS_BACK_WITH_TOOLS() (void)0
#endif

// Starts cmd through the shell with popen and returns all it wrote to standard output. If the
// process cannot start, the result is an empty string, so callers see a failed match rather than
// an exception. Commands that want error text in the output add 2>&1 themselves.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    // Output is read in 4096-byte chunks until fread returns 0 at end of stream.
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    return out;
}

// Reads the whole file in binary mode into one string. A file that cannot be opened gives an empty
// string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes s as the file's entire content, replacing any earlier file. The temporary stream closes
// at the end of the statement, so the file is complete when the call returns.
void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Reads the "Pages: N" line from pdfinfo. Returns -1 when no such line appears, as when pdfinfo
// prints only an error, so a page-count expectation fails with a visible value instead of throwing
// from stoi.
int pdfPages(const std::string& path) {
    std::smatch m;
    const std::string info = run("pdfinfo '" + path + "' 2>&1");
    static const std::regex re(R"re(Pages:\s+(\d+))re");
    if (!std::regex_search(info, m, re)) return -1;
    return std::stoi(m[1]);
}

std::string pdfText(const std::string& path, int page = 0) {
    // Page 0 means the whole document. For page 3 the range is " -f 3 -l 3", which limits
    // pdftotext to that page. -layout keeps table rows on one line, and "-" sends the text to
    // standard output.
    std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return run("pdftotext -layout" + range + " '" + path + "' - 2>&1");
}

// A worksheet read back from the XLSX package: cell values with their number formats.
struct Sheet {
    // number is set only for a cell whose <v> value is not a shared-string index. A cell without
    // <v> keeps number false and empty text.
    struct Cell {
        bool number = false;
        std::string text;  // the shared string, or the number's text
        std::string format;
    };
    // Keyed by A1-style reference such as "E12"; a reference appearing twice keeps its last parse.
    std::map<std::string, Cell> cells;
    // Merge ranges as written in the sheet, e.g. "A1:C1"; merged() compares whole strings, so a
    // range must be given exactly.
    std::vector<std::string> merges;
    // The raw XML is kept so tests can search it for page setup attributes and count sheets.
    std::string sheetXml, workbookXml;

    // Replaces the four XML entities in order, with &amp; last, so "&amp;lt;" becomes the literal
    // "&lt;" rather than "<". Each search restarts one character past the last replacement start.
    static std::string unesc(std::string s) {
        const std::pair<const char*, const char*> ents[] = {{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
        for (auto [from, to] : ents)
            for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + 1)) s.replace(p, std::strlen(from), to);
        return s;
    }

    // Pulls four package parts out with unzip -p. A part that is absent comes back empty and
    // simply yields no matches below.
    explicit Sheet(const std::string& path) {
        const std::string q = "'" + path + "'";
        sheetXml = run("unzip -p " + q + " xl/worksheets/sheet1.xml");
        workbookXml = run("unzip -p " + q + " xl/workbook.xml");
        const std::string shared = run("unzip -p " + q + " xl/sharedStrings.xml");
        const std::string styles = run("unzip -p " + q + " xl/styles.xml");
        std::vector<std::string> strings;
        // Each <si> holds one <t> or an empty <t/>; the empty form gives "" so list positions stay
        // aligned with the indexes that string cells store. Entries of other shapes are not
        // counted.
        static const std::regex si(R"re(<si>(?:<t[^>]*>([^<]*)</t>|<t/>)</si>)re");
        for (auto it = std::sregex_iterator(shared.begin(), shared.end(), si); it != std::sregex_iterator(); ++it)
            strings.push_back(unesc((*it)[1]));
        // Built-in format ids 0 and 3 are seeded; custom <numFmt> entries from styles.xml are
        // added, or replace these.
        std::map<std::string, std::string> fmts{{"0", ""}, {"3", "#,##0"}};
        static const std::regex nf(R"re(<numFmt numFmtId="(\d+)" formatCode="([^"]*)")re");
        for (auto it = std::sregex_iterator(styles.begin(), styles.end(), nf); it != std::sregex_iterator(); ++it)
            fmts[(*it)[1]] = unesc((*it)[2]);
        std::vector<std::string> xfFmt;
        // Only the cellXfs block is scanned, since other blocks in styles.xml also contain <xf
        // numFmtId=...>. The position of each xf is the style index a cell's s attribute refers
        // to, e.g. s="2" picks the third.
        const size_t a = styles.find("<cellXfs"), b = styles.find("</cellXfs>");
        const std::string xfs = a == std::string::npos ? "" : styles.substr(a, b - a);
        static const std::regex xf(R"re(<xf numFmtId="(\d+)")re");
        for (auto it = std::sregex_iterator(xfs.begin(), xfs.end(), xf); it != std::sregex_iterator(); ++it)
            xfFmt.push_back(fmts[(*it)[1]]);
        // Matches both self-closing cells and cells with a body; the lazy (.*?) stops at the first
        // </c>, keeping neighbouring cells apart.
        static const std::regex cell(R"re(<c r="([A-Z]+\d+)"([^>]*?)(?:/>|>(.*?)</c>))re");
        static const std::regex sAttr(R"re(s="(\d+)")re"), tAttr(R"re(t="(\w+)")re"), v(R"re(<v>([^<]*)</v>)re");
        for (auto it = std::sregex_iterator(sheetXml.begin(), sheetXml.end(), cell); it != std::sregex_iterator(); ++it) {
            Cell c;
            const std::string attrs = (*it)[2], body = (*it)[3];
            std::smatch m;
            if (std::regex_search(attrs, m, sAttr)) {
                const size_t s = std::stoul(m[1]);
                // A style index beyond the collected list leaves the format as "".
                if (s < xfFmt.size()) c.format = xfFmt[s];
            }
            // Only t="s" marks a shared-string cell; a cell with any other t value, or none, has
            // its <v> read as a number.
            const bool isString = std::regex_search(attrs, m, tAttr) && m[1] == "s";
            if (std::regex_search(body, m, v)) {
                if (isString) {
                    const size_t k = std::stoul(m[1]);
                    // A string index outside the shared list shows as "?", making a broken
                    // reference visible in the expectation.
                    c.text = k < strings.size() ? strings[k] : "?";
                } else {
                    c.number = true;
                    c.text = m[1];
                }
            }
            cells[(*it)[1]] = c;
        }
        static const std::regex mc(R"re(<mergeCell ref="([A-Z0-9:]+)")re");
        for (auto it = std::sregex_iterator(sheetXml.begin(), sheetXml.end(), mc); it != std::sregex_iterator(); ++it)
            merges.push_back((*it)[1]);
    }
    // A cell that is absent reads as "", the same as an empty cell.
    std::string text(const std::string& ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? "" : it->second.text;
    }
    bool number(const std::string& ref) const {
        auto it = cells.find(ref);
        return it != cells.end() && it->second.number;
    }
    std::string format(const std::string& ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? "<none>" : it->second.format;
    }
    bool merged(const std::string& ref) const { return std::find(merges.begin(), merges.end(), ref) != merges.end(); }
};

// The fixture database is built once for the whole suite and shared by every test; each test gets
// its own temporary data folder through KASIR_DATA_DIR, so report files never carry from one test
// to the next.
class ReportFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Allocated here and deleted in TearDownTestSuite, so the fixture data lives exactly as
        // long as the suite.
        fx = new test::ReportFixture();
        fx->build();
        // The shop's letterhead as an owner fills it in.
        for (const auto& [k, v] : {std::pair{"alamat", "Jl. Merdeka No. 17, Bandung"}, std::pair{"telepon", "022-4201734"},
                                   std::pair{"npwp", "01.234.567.8-423.000"}})
            if (fx->store) {
                // These settings supply the contact line that the PDF tests expect as "Jl. Merdeka
                // ... | Telp. ... | NPWP ..." and the XLSX cell A2.
                EXPECT_TRUE(fx->store->SetSetting(k, v));
            }
    }
    static void TearDownTestSuite() {
        delete fx;
        fx = nullptr;
    }
    void SetUp() override {
        // A fixture that failed to build leaves store null, and every test then stops here.
        ASSERT_TRUE(fx && fx->store);
        // Points the data folder at this test's temporary directory; the export folder is expected
        // as <data>/laporan.
        env.set("KASIR_DATA_DIR", data.str());
    }
    Store& s() { return *fx->store; }
    // Builds the report document from the shared store. On failure it records a non-fatal failure
    // with the message and returns an empty Dokumen so the test goes on.
    Dokumen doc(const std::string& jenis, const std::string& dari = "", const std::string& sampai = "", int level = 2) {
        auto d = buildDokumen(s(), jenis, dari, sampai, level);
        EXPECT_TRUE(d) << d.error().msg;
        return d ? *d : Dokumen{};
    }
    static test::ReportFixture* fx;
    test::TempDir data;
    test::EnvGuard env;
};
test::ReportFixture* ReportFiles::fx = nullptr;

TEST_F(ReportFiles, ExportFileNames) {
    // A fixed clock makes the timestamp part of every name 20250305-143012.
    test::ClockGuard clk(2025, 3, 5, 14, 30, 12);
    struct Case {
        const char *jenis, *ext, *want;
    };
    // A kind without a name of its own, here "stok", falls back to the plain "Laporan" prefix.
    const Case cases[] = {{"wilayah", "pdf", "Analisa-Wilayah_20250305-143012.pdf"},
                          {"laporan-penjualan", "xlsx", "Laporan-Penjualan_20250305-143012.xlsx"},
                          {"terlaris", "pdf", "Produk-Terlaris_20250305-143012.pdf"},
                          {"laba-rugi", "xlsx", "Laba-Rugi_20250305-143012.xlsx"},
                          {"stok", "pdf", "Laporan_20250305-143012.pdf"}};
    for (const auto& c : cases) EXPECT_EQ(namaFileLaporan(c.jenis, c.ext), c.want);
    EXPECT_EQ(exportDir(), (data.path() / "laporan").string());
    // Asking for a path also creates the report folder, as the last check shows.
    auto p = pathExport("wilayah", "pdf");
    ASSERT_TRUE(p) << p.error().msg;
    EXPECT_EQ(*p, (data.path() / "laporan" / "Analisa-Wilayah_20250305-143012.pdf").string());
    EXPECT_TRUE(fs::is_directory(data.path() / "laporan"));
}

// Eight exporters in the same second: each gets a file of its own, whole, none overwritten.
TEST_F(ReportFiles, ExportsInTheSameSecondGetFilesOfTheirOwn) {
    test::ClockGuard clk(2025, 3, 5, 14, 30, 12);
    const Dokumen d = doc("terlaris");
    // Every slot starts as a failure, so a thread that never assigned its result shows up as an
    // error.
    std::vector<Result<std::string>> got(8, fail(""));
    std::vector<std::thread> th;
    for (size_t i = 0; i < got.size(); ++i)
        th.emplace_back([&, i] { got[i] = i % 2 ? eksporExcel(d) : eksporPDF(d); });
    for (auto& t : th) t.join();
    std::set<std::string> paths;
    for (const auto& r : got) {
        ASSERT_TRUE(r) << r.error().msg;
        paths.insert(*r);
        if (r->ends_with(".xlsx")) {
            // XLSX files are judged by size; PDFs by page count where pdfinfo can run, otherwise
            // by size.
            EXPECT_GT(fs::file_size(*r), 800u) << *r;
        } else if (kReadBackTools) {
            EXPECT_EQ(pdfPages(*r), 1) << *r;
        } else {
            EXPECT_GT(fs::file_size(*r), 400u) << *r;
        }
    }
    // Eight distinct paths means no two exporters were handed the same file.
    EXPECT_EQ(paths.size(), got.size());
    // One of the PDF exporters got the plain name without any disambiguating addition.
    EXPECT_TRUE(paths.count((data.path() / "laporan" / "Produk-Terlaris_20250305-143012.pdf").string()));
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(data.path() / "laporan")) files += e.is_regular_file();
    // Exactly eight regular files means no exporter left a temporary file behind and none replaced
    // another's.
    EXPECT_EQ(files, got.size()) << "no temporary file is left";
}

TEST_F(ReportFiles, DatesThatAreNotDatesAreRefusedBeforeRendering) {
    // Three kinds of bad date: an overlong run of digits, a calendar day that does not exist, and
    // a word.
    for (const std::string& bad : {std::string(100000, '9'), std::string("2025-02-30"), std::string("kemarin")}) {
        for (int dariOrSampai = 0; dariOrSampai < 2; ++dariOrSampai) {
            // Pass 0 puts the bad value in the start date with an empty end; pass 1 gives a valid
            // start and the bad value as the end.
            auto d = buildDokumen(s(), "laporan-penjualan", dariOrSampai ? "2025-01-01" : bad, dariOrSampai ? bad : "", 2);
            ASSERT_FALSE(d);
            EXPECT_EQ(d.error().msg, "tanggal laporan harus YYYY-MM-DD yang sah");
        }
    }
    // The refusal comes before any file work, so the report folder is never created.
    EXPECT_FALSE(fs::exists(data.path() / "laporan"));
}

TEST_F(ReportFiles, PdfOfEachKind) {
    KEL_READS_BACK_WITH_TOOLS();
    test::ClockGuard clk(2025, 3, 5, 14, 30, 12);
    struct Case {
        const char* jenis;
        const char* file;
        std::vector<std::string> texts;
    };
    // Each kind lists texts specific to it; the lines common to every kind are checked separately
    // below.
    const Case cases[] = {
        {"laporan-penjualan",
         "Laporan-Penjualan_20250305-143012.pdf",
         {"LAPORAN PENJUALAN", "TOTAL TRANSAKSI", "Rp 298.000", "2025-01-15", "2025-03-02", "Omzet per Metode Pembayaran", "TUNAI", "Rp 212.000",
          "Omzet per Kasir", "Budi"}},
        {"terlaris",
         "Produk-Terlaris_20250305-143012.pdf",
         {"LAPORAN PRODUK TERLARIS", "RATA-RATA MARGIN", "33,3%", "Peringkat Produk", "Susu Kental", "7 produk"}},
        {"laba-rugi",
         "Laba-Rugi_20250305-143012.pdf",
         {"LAPORAN LABA RUGI", "Harga Pokok Penjualan (HPP)", "Rp -242.000", "MARGIN", "18,8%"}},
        {"wilayah",
         "Analisa-Wilayah_20250305-143012.pdf",
         {"ANALISA PENJUALAN PER WILAYAH", "Rekap per Wilayah Tingkat 2", "Bandung", "Jawa Barat", "Tidak Ditentukan",
          "28,6%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jenis);
        const Dokumen d = doc(c.jenis);
        auto path = eksporPDF(d);
        ASSERT_TRUE(path) << path.error().msg;
        EXPECT_EQ(*path, (data.path() / "laporan" / c.file).string());
        EXPECT_GE(fs::file_size(*path), 400u);
        // A finished export leaves no ".part" file beside it.
        EXPECT_FALSE(fs::exists(*path + ".part"));
        EXPECT_EQ(pdfPages(*path), 1);
        const std::string t = pdfText(*path);
        // Letterhead, period, print line and footer on the page.
        // (pdftotext gives the two spaces around each bar of the contact line as one.)
        for (const char* common : {"KELANTRA", "Jl. Merdeka No. 17, Bandung | Telp. 022-4201734 | NPWP 01.234.567.8-423.000",
                                   "Periode: Semua periode", "Dicetak 05 Maret 2025 14.30 oleh",
                                   "KELANTRA - Semua periode", "Halaman 1 dari 1"})
            EXPECT_NE(t.find(common), std::string::npos) << common << "\n" << t;
        for (const auto& want : c.texts) EXPECT_NE(t.find(want), std::string::npos) << want << "\n" << t;
        // Dates must print as plain dates, never with a midnight time part.
        EXPECT_EQ(t.find("T00:00:00"), std::string::npos) << "a date printed as a date-time\n" << t;
    }
}

// Builds a synthetic "terlaris" document with `rows` rows R000, R001, ... whose value is 1000 ×
// index. For 100 rows the values sum to 1000 × (0+…+99) = 4,950,000, which matches the fixed TOTAL
// row.
Dokumen besar(size_t rows, bool kpi) {
    Dokumen d;
    d.Jenis = "terlaris";
    d.Judul = "UJI HALAMAN";
    d.Periode = "2025-01-01 s.d. 2025-01-31";
    d.Dicetak = "05 March 2025 14:30";
    d.DicetakOleh = "Rina";
    // The first letterhead line carries an em dash and a bullet to exercise the code page
    // conversion; the other letterhead lines stay empty.
    d.Kop = {"Toko — Maju • Jaya", "", "", ""};
    if (kpi) d.KPI_ = {{"Satu", "1"}, {"Dua", "2"}, {"Tiga", "3"}};
    BagianDok b;
    b.Judul = "Daftar Panjang";
    b.PakaiNomor = true;
    b.Kolom = {{"Kode", 20, "teks"}, {"Nilai", 80, "rupiah"}};
    for (size_t i = 0; i < rows; ++i)
        b.Baris.push_back(BarisDok{{{fmt::format("R{:03d}", i), std::nullopt}, {fmtRupiah(1000.0 * i), 1000.0 * i}}});
    // TOTAL is fixed whatever `rows` is, so it matches the data only for 100 rows.
    b.Total = std::vector<SelDok>{{"TOTAL", std::nullopt}, {"Rp 4.950.000", 4950000.0}};
    d.Bagian.push_back(std::move(b));
    return d;
}

TEST_F(ReportFiles, PdfPagesFooterAndNumbering) {
    KEL_READS_BACK_WITH_TOOLS();
    const Dokumen d = besar(100, true);
    // The 100 rows with a KPI band are split into four pages.
    const auto halaman = paginasikan(d);
    ASSERT_EQ(halaman.size(), 4u);
    const std::string path = (data.path() / "besar.pdf").string();
    ASSERT_TRUE(tulisPDF(path, d, halaman));
    EXPECT_EQ(pdfPages(path), 4);
    const std::string info = run("pdfinfo '" + path + "'");
    // The PDF title comes from Judul and the author from the first letterhead line, shown here
    // with its non-ASCII characters intact.
    EXPECT_NE(info.find("Title:           UJI HALAMAN"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          Toko — Maju • Jaya"), std::string::npos) << info;
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        const std::string t = pdfText(path, p);
        EXPECT_NE(t.find(fmt::format("Halaman {} dari 4", p)), std::string::npos) << t;
        // Letterhead and KPI band on every page; the em dash and bullet survive the code page.
        EXPECT_NE(t.find("TOKO — MAJU • JAYA"), std::string::npos) << t;
        EXPECT_NE(t.find("SATU"), std::string::npos);
    }
    // Page 2 starts with row 30, numbered 1 again; the title is not repeated on a continued piece.
    const std::string p2 = pdfText(path, 2);
    // The row number 1 must begin a line and be followed by R030, so this matches the first table
    // row on page 2 rather than any stray "1".
    static const std::regex first(R"re((^|\n)\s*1\s+R030\b)re");
    EXPECT_TRUE(std::regex_search(p2, first)) << p2;
    EXPECT_EQ(p2.find("Daftar Panjang"), std::string::npos);
    EXPECT_NE(pdfText(path, 1).find("Daftar Panjang"), std::string::npos);
    // The TOTAL row appears only after the last data row, on the final page.
    EXPECT_EQ(pdfText(path, 3).find("TOTAL"), std::string::npos);
    EXPECT_NE(pdfText(path, 4).find("TOTAL"), std::string::npos);

    // No sections and no KPIs: still one page with letterhead and footer.
    Dokumen kosong = besar(0, false);
    // Removing all sections tests that an empty document still renders a page.
    kosong.Bagian.clear();
    const std::string p0 = (data.path() / "kosong.pdf").string();
    ASSERT_TRUE(tulisPDF(p0, kosong, paginasikan(kosong)));
    EXPECT_EQ(pdfPages(p0), 1);
    EXPECT_GT(fs::file_size(p0), 400u);
    EXPECT_NE(pdfText(p0).find("Halaman 1 dari 1"), std::string::npos);
}

// Each case maps UTF-8 input to single-byte output. A character with no single-byte form becomes
// one "?", and so does a truncated UTF-8 sequence.
TEST_F(ReportFiles, CodePageConversion) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {{"Rp 1.500", "Rp 1.500"},
                          {"a — b", "a \x97 b"},
                          {"• x", "\x95 x"},
                          {"Café", "Caf\xE9"},
                          {"€5", "\x80" "5"},
                          {"日本", "??"},
                          {std::string("bad \xC3"), "bad ?"}};
    for (const auto& c : cases) EXPECT_EQ(keCP1252(c.in), c.out) << c.in;
}

TEST_F(ReportFiles, XlsxBestSellerLayout) {
    KEL_READS_BACK_WITH_TOOLS();
    test::ClockGuard clk(2025, 3, 5, 14, 30, 12);
    // The cashier setting supplies the name at the end of the "Dicetak ... oleh" line in A5.
    ASSERT_TRUE(s().SetSetting("kasir", "Rina"));
    auto path = eksporExcel(doc("terlaris"));
    ASSERT_TRUE(path) << path.error().msg;
    EXPECT_EQ(fs::path(*path).filename(), "Produk-Terlaris_20250305-143012.xlsx");
    EXPECT_GE(fs::file_size(*path), 800u);
    const Sheet sh(*path);
    EXPECT_NE(sh.workbookXml.find("name=\"Laporan\""), std::string::npos);
    // Searching for a second "<sheet " after the first finds none; the trailing space keeps
    // "<sheets>" from matching.
    EXPECT_EQ(sh.workbookXml.find("<sheet ", sh.workbookXml.find("<sheet ") + 1), std::string::npos);  // one sheet
    // Letterhead: W = 5, so the last column is E.
    EXPECT_EQ(sh.text("A1"), "KELANTRA");
    EXPECT_TRUE(sh.merged("A1:C1"));
    EXPECT_EQ(sh.text("A2"), "Jl. Merdeka No. 17, Bandung  |  Telp. 022-4201734  |  NPWP 01.234.567.8-423.000");
    EXPECT_TRUE(sh.merged("A2:C2"));
    EXPECT_EQ(sh.text("E1"), "LAPORAN PRODUK TERLARIS");
    EXPECT_EQ(sh.text("E2"), "Periode: Semua periode");
    EXPECT_EQ(sh.text("A4"), "LAPORAN PRODUK TERLARIS - Peringkat penjualan berdasarkan omzet");
    EXPECT_TRUE(sh.merged("A4:E4"));
    EXPECT_EQ(sh.text("A5"), "Dicetak 05 Maret 2025 14.30 oleh Rina");
    EXPECT_TRUE(sh.merged("A5:E5"));
    // KPIs in A7:D8.
    EXPECT_EQ(sh.text("A7"), "JUMLAH PRODUK");
    EXPECT_EQ(sh.text("A8"), "7");
    // KPI values are written as text cells, not numbers.
    EXPECT_FALSE(sh.number("A8"));
    EXPECT_EQ(sh.text("D7"), "RATA-RATA MARGIN");
    EXPECT_EQ(sh.text("D8"), "33,3%");
    // The section from row 10.
    EXPECT_EQ(sh.text("A10"), "Peringkat Produk");
    EXPECT_TRUE(sh.merged("A10:E10"));
    EXPECT_EQ(sh.text("A11"), "No");
    EXPECT_EQ(sh.text("B11"), "Kode");
    EXPECT_EQ(sh.text("F11"), "Margin");
    struct C {
        const char* ref;
        bool number;
        const char* text;
        const char* format;
    };
    // Row numbers are plain numbers; counts and money carry the "#,##0" format; codes and names
    // are strings.
    const C cells[] = {
        {"A12", true, "1", ""},       {"B12", false, "P07", ""},        {"C12", false, "Susu Kental", ""},
        {"D12", true, "10", "#,##0"}, {"E12", true, "100000", "#,##0"}, {"F12", true, "10000", "#,##0"},
        {"A18", true, "7", ""},       {"B18", false, "PX", ""},
        // TOTAL row right after the last row; its number column stays empty.
        {"B19", false, "TOTAL", ""},  {"C19", false, "7 produk", ""},   {"D19", true, "23", "#,##0"},
        {"E19", true, "296000", "#,##0"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(sh.number(c.ref), c.number);
        EXPECT_EQ(sh.text(c.ref), c.text);
        EXPECT_EQ(sh.format(c.ref), c.format);
    }
    // The TOTAL row leaves its row-number cell empty.
    EXPECT_EQ(sh.text("A19"), "");
    // Page setup attributes are checked in the raw sheet XML.
    EXPECT_NE(sh.sheetXml.find("paperSize=\"9\""), std::string::npos);
    EXPECT_NE(sh.sheetXml.find("orientation=\"portrait\""), std::string::npos);
}

TEST_F(ReportFiles, XlsxSectionsPercentAndEmptyReport) {
    KEL_READS_BACK_WITH_TOOLS();
    // The regional report: a percent column and the extra row.
    auto w = eksporExcel(doc("wilayah"));
    ASSERT_TRUE(w) << w.error().msg;
    const Sheet ws(*w);
    EXPECT_EQ(ws.text("H11"), "Margin %");
    // Seven merged columns put the percent column H outside the section title merge.
    EXPECT_TRUE(ws.merged("A10:G10"));  // seven columns: W = 7
    EXPECT_TRUE(ws.number("H12"));
    // The percent is stored at full precision as a value times 100, about 28.571 here, and only
    // the format shows one decimal and a literal "%".
    EXPECT_NEAR(std::stod(ws.text("H12")), 20000.0 / 70000 * 100, 1e-9);
    EXPECT_EQ(ws.format("H12"), "0.0\"%\"");
    EXPECT_EQ(ws.text("B15"), "Tidak Ditentukan");
    EXPECT_EQ(ws.text("B16"), "TOTAL");
    EXPECT_EQ(ws.format("H16"), "0.0\"%\"");
    EXPECT_EQ(ws.format("F16"), "#,##0");

    // An empty sales report: TOTAL rows with 0 right under each header, sections 2 rows apart.
    auto e = eksporExcel(doc("laporan-penjualan", "2024-01-01", "2024-01-31"));
    ASSERT_TRUE(e) << e.error().msg;
    const Sheet es(*e);
    // Each section takes its title row z, header row z+1 and TOTAL row z+2, and the next begins at
    // z+5; 10, 15 and 20 follow from that.
    const std::pair<const char*, int> sections[] = {
        {"Omzet per Hari", 10}, {"Omzet per Metode Pembayaran", 15}, {"Omzet per Kasir", 20}};
    for (auto [judul, z] : sections) {
        SCOPED_TRACE(judul);
        EXPECT_EQ(es.text("A" + std::to_string(z)), judul);
        EXPECT_EQ(es.text("A" + std::to_string(z + 2)), "TOTAL");
        EXPECT_TRUE(es.number("B" + std::to_string(z + 2)));
        EXPECT_EQ(es.text("B" + std::to_string(z + 2)), "0");
        EXPECT_EQ(es.format("C" + std::to_string(z + 2)), "#,##0");
    }
    EXPECT_EQ(es.text("A11"), "Tanggal");
    EXPECT_EQ(es.text("A16"), "Metode");

    // With sales, the rows under "Tanggal" hold the days as text dates.
    auto f = eksporExcel(doc("laporan-penjualan"));
    ASSERT_TRUE(f) << f.error().msg;
    const Sheet full(*f);
    // Days are written as text cells in ISO form, not as spreadsheet dates.
    EXPECT_EQ(full.text("A12"), "2025-01-15");
    EXPECT_FALSE(full.number("A12"));
    EXPECT_EQ(full.text("A17"), "2025-03-02");

    // Without KPIs the first section starts in row 7.
    Dokumen d = besar(3, false);
    const std::string p = (data.path() / "tanpa-kpi.xlsx").string();
    ASSERT_TRUE(tulisXLS(p, d));
    const Sheet ns(p);
    EXPECT_EQ(ns.text("A7"), "Daftar Panjang");
    EXPECT_EQ(ns.text("A8"), "No");
    EXPECT_EQ(ns.text("B9"), "R000");
    EXPECT_EQ(ns.text("A11"), "3");
    EXPECT_EQ(ns.text("B12"), "TOTAL");
    // The letterhead name is written upper-cased, with its em dash and bullet kept in the XLSX.
    EXPECT_EQ(ns.text("A1"), "TOKO — MAJU • JAYA");
}

TEST_F(ReportFiles, ExportFailuresLeaveNoFile) {
    test::ClockGuard clk(2025, 3, 5, 14, 30, 12);
    const fs::path dir = data.path() / "laporan";
    // The writer cannot create its file: a folder stands where it would go.
    fs::create_directories(dir / "Laba-Rugi_20250305-143012.pdf.part");
    auto pdf = eksporPDF(doc("laba-rugi"));
    ASSERT_FALSE(pdf);
    EXPECT_TRUE(pdf.error().msg.starts_with("gagal membuat PDF: ")) << pdf.error().msg;
    EXPECT_FALSE(fs::exists(dir / "Laba-Rugi_20250305-143012.pdf"));
    fs::create_directories(dir / "Laba-Rugi_20250305-143012.xlsx.part");
    auto xls = eksporExcel(doc("laba-rugi"));
    ASSERT_FALSE(xls);
    EXPECT_TRUE(xls.error().msg.starts_with("gagal membuat Excel: ")) << xls.error().msg;
    EXPECT_FALSE(fs::exists(dir / "Laba-Rugi_20250305-143012.xlsx"));

    // The report folder cannot be made: a file stands in its place.
    test::TempDir other;
    env.set("KASIR_DATA_DIR", other.str());
    // A regular file named "laporan" stands where the report folder must be created.
    spit(other.path() / "laporan", "x");
    auto r = eksporPDF(doc("terlaris"));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().msg.starts_with("tidak bisa membuat folder laporan: ")) << r.error().msg;
}

// Replaces the system opener with one that appends each argument it receives, one per line, to the
// file named by KEL_OPENER_LOG.
class OpenerLog {
public:
    explicit OpenerLog(const fs::path& dir, test::EnvGuard& env) : log_(dir / "opened.log") {
        env.set("KEL_OPENER_LOG", log_.string());
#ifdef _WIN32
        platform::setOpenerForTest(KEL_TEST_OPENER_EXE);  // tests/support/child_main.cpp
#else
        const fs::path script = dir / "opener.sh";
        // Quoting "$@" and printing with '%s\n' writes each argument literally, so names holding
        // $(…) or quotes are logged unchanged and never run.
        spit(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$KEL_OPENER_LOG\"; done\n");
        // owner_all includes the execute bit, which the opener needs in order to start.
        fs::permissions(script, fs::perms::owner_all);
        platform::setOpenerForTest(script.string());
#endif
    }
    // An empty path restores the default opener for later tests.
    ~OpenerLog() { platform::setOpenerForTest(""); }
    // The openers run side by side, so their lines come in any order: compare them sorted.
    std::vector<std::string> lines() {
        // Openers run in the background; waiting first makes the log complete before it is read.
        platform::waitOpenersForTest();
        std::vector<std::string> out;
        std::istringstream in(slurp(log_));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path log_;
};

TEST_F(ReportFiles, OpeningIsConfinedToTheReportFolder) {
    const fs::path dir = data.path() / "laporan";
    fs::create_directories(dir / "arsip");
    spit(data.path() / "config.json", "{}");
    spit(dir / "Laporan_1.pdf", "%PDF");
    spit(dir / "arsip" / "lama.pdf", "%PDF");
    // A name with a command substitution and quotes; if any shell expanded it, a file named
    // "pwned" would appear.
    const std::string odd = "Laporan $(touch pwned) 'x'.pdf";
    spit(dir / odd, "%PDF");
#ifndef _WIN32  // Wine makes no symbolic links (and Windows only in developer mode)
    // A link inside the report folder that points to a file outside it.
    fs::create_symlink(data.path() / "config.json", dir / "tautan.pdf");
#endif
    OpenerLog log(data.path(), env);

    const std::string luar = "file di luar folder laporan tidak boleh dibuka";
    struct Case {
        std::string path, error;
    };
    // Files inside the folder open. Traversal with either separator, outside absolute paths and an
    // escaping link are refused. A missing file is named by its base name, and the folder itself
    // or a subfolder count as not found.
    const Case cases[] = {
        {(dir / "Laporan_1.pdf").string(), ""},
        {(dir / "arsip" / "lama.pdf").string(), ""},
        {(dir / odd).string(), ""},
        {dir.string() + "/../config.json", luar},
        {dir.string() + "\\..\\config.json", luar},
        {(dir / "arsip" / ".." / ".." / "config.json").string(), luar},
        {"/etc/passwd", luar},
#ifndef _WIN32
        {(dir / "tautan.pdf").string(), luar},  // a link leading out of the folder
#endif
        {(dir / "Hilang_2.pdf").string(), "file tidak ditemukan: Hilang_2.pdf"},
        {dir.string(), "file tidak ditemukan: laporan"},
        {(dir / "arsip").string(), "file tidak ditemukan: arsip"},
    };
    std::vector<std::string> expectOpened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = BukaFile(c.path);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << r.error().msg;
            expectOpened.push_back(c.path);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().msg, c.error);
        }
    }
    // Each opened path reached the opener as one argument, untouched by any shell.
    std::sort(expectOpened.begin(), expectOpened.end());
    EXPECT_EQ(log.lines(), expectOpened);
    EXPECT_FALSE(fs::exists(data.path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));

    // Opening the folder passes the folder path itself to the opener, so it joins the logged
    // lines.
    ASSERT_TRUE(BukaFolderLaporan());
    expectOpened.push_back(dir.string());
    std::sort(expectOpened.begin(), expectOpened.end());
    EXPECT_EQ(log.lines(), expectOpened);

    // The returned path has its ".." resolved.
    auto ok = amanDiFolderExport(dir.string() + "/arsip/../Laporan_1.pdf");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (dir / "Laporan_1.pdf").string());
}

TEST_F(ReportFiles, OpenerThatCannotStart) {
    const fs::path dir = data.path() / "laporan";
    fs::create_directories(dir);
    spit(dir / "a.pdf", "%PDF");
    // The opener path points to a program that does not exist, so starting it fails.
    platform::setOpenerForTest((data.path() / "tidak-ada").string());
    auto f = BukaFile((dir / "a.pdf").string());
    auto g = BukaFolderLaporan();
    // The opener is reset before any assertion can end the test, so later tests never inherit the
    // broken one.
    platform::setOpenerForTest("");
    ASSERT_FALSE(f);
    EXPECT_TRUE(f.error().msg.starts_with("tidak bisa membuka file: ")) << f.error().msg;
    ASSERT_FALSE(g);
    EXPECT_TRUE(g.error().msg.starts_with("tidak bisa membuka folder: ")) << g.error().msg;
}

TEST_F(ReportFiles, ListingFiltersAndOrders) {
    // Listing before the folder exists succeeds with an empty list, and its JSON is an array, not
    // null.
    auto none = ListFileLaporan();
    ASSERT_TRUE(none) << none.error().msg;
    EXPECT_TRUE(none->empty());
    EXPECT_TRUE(toJSON(*none).is_array());
    EXPECT_FALSE(fs::exists(data.path() / "laporan"));  // listing does not create the folder

    const fs::path dir = data.path() / "laporan";
    fs::create_directories(dir / "arsip");
    // A directory whose name ends in .pdf must not be listed.
    fs::create_directories(dir / "folder.pdf");
    struct F {
        const char* name;
        size_t size;
        int day;  // modification day in March 2025
    };
    // Only .pdf and .xlsx files are kept, in any letter case, newest first: b.xlsx (day 7), a.pdf
    // (day 5), REKAP.PDF (day 3).
    const F files[] = {{"REKAP.PDF", 10, 3}, {"catatan.txt", 5, 9}, {"b.xlsx", 20, 7}, {"a.pdf", 30, 5}, {"tanpa-titik", 1, 8}};
    for (const auto& f : files) {
        spit(dir / f.name, std::string(f.size, 'x'));
        // Times are set from local time, and the listing reports them back in local time as
        // "YYYY-MM-DD HH:MM:SS".
        fs::last_write_time(dir / f.name, std::chrono::file_clock::from_sys(fromLocal(2025, 3, f.day, 10, 0, 0)));
    }
    auto r = ListFileLaporan();
    ASSERT_TRUE(r) << r.error().msg;
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[0].Nama, "b.xlsx");
    EXPECT_EQ((*r)[0].Size, 20);
    EXPECT_EQ((*r)[0].Waktu, "2025-03-07 10:00:00");
    EXPECT_EQ((*r)[0].Path, (dir / "b.xlsx").string());
    EXPECT_EQ((*r)[1].Nama, "a.pdf");
    EXPECT_EQ((*r)[2].Nama, "REKAP.PDF");
    const json j = toJSON(*r);
    EXPECT_EQ(j[2]["waktu"], "2025-03-03 10:00:00");
    EXPECT_EQ(j[2]["size"], 10);
}

TEST_F(ReportFiles, EveryOperationAnswersThroughTheTable) {
    // The fixed clock sets what counts as today for the dashboard and gives the 20250302-100000
    // stamp in export names.
    test::ClockGuard clk(2025, 3, 2, 10);
    // App reads these variables to connect to the same database the fixture filled.
    env.set("KASIR_DB_HOST", "127.0.0.1");
    env.set("KASIR_DB_PORT", std::to_string(test::dbPort()));
    env.set("KASIR_DB_USER", "root");
    env.set("KASIR_DB_PASSWORD", "");
    env.set("KASIR_DB_NAME", s().cfg().Database);
    Dispatcher d;
    registerReportOps(d);
    App app;
    ASSERT_FALSE(app.lastError()) << app.lastError()->msg;
    // Each call must answer status 200 with a "result" key; a missing result comes back as JSON
    // null.
    auto call = [&](const std::string& op, json args) {
        auto out = d.call(app, op, args);
        EXPECT_EQ(out.status, 200) << op << ": " << out.body.dump();
        EXPECT_TRUE(out.body.contains("result")) << op << ": " << out.body.dump();
        return out.body.value("result", json());
    };
    EXPECT_EQ(call("GetDashboard", json::array({""}))["trxHariIni"], 2);
    EXPECT_EQ(call("GetLaporanPenjualan", json::array({"", ""}))["totalOmzet"], 298000.0);
    // A period with no sales gives null for the daily list rather than an empty array.
    EXPECT_TRUE(call("GetLaporanPenjualan", json::array({"2020-01-01", "2020-01-01"}))["harian"].is_null());
    EXPECT_EQ(call("GetProdukTerlaris", json::array({"", "", 10})).size(), 7u);
    EXPECT_EQ(call("GetLabaRugi", json::array({"", ""}))["hpp"], 242000.0);
    EXPECT_EQ(call("GetLaporanStok", json::array({""}))["stokKosong"], 2);
    EXPECT_EQ(call("GetLaporanPembelian", json::array({"", ""}))["totalTrx"], 4);
    EXPECT_EQ(call("GetLaporanMutasiStok", json::array({"", ""}))["totalProduk"], 4);
    // The first argument is the region level, here 1.
    EXPECT_EQ(call("GetAnalisaWilayah", json::array({1, "", ""}))["baris"][0]["nama"], "Jawa Barat");
    const json pv = call("PreviewLaporan", json::array({"terlaris", "", "", 0}));
    EXPECT_EQ(pv["totalHalaman"], 1);
    EXPECT_EQ(pv["halaman"][0]["bagian"][0]["baris"][0][0]["teks"], "P07");
    // Text cells have no "num" key; numeric cells carry their value under "num".
    EXPECT_FALSE(pv["halaman"][0]["bagian"][0]["baris"][0][0].contains("num"));
    EXPECT_EQ(pv["halaman"][0]["bagian"][0]["baris"][0][3]["num"], 100000.0);

    const std::string pdf = call("ExportLaporanPDF", json::array({"wilayah", "", "", 1}));
    EXPECT_EQ(fs::path(pdf).filename(), "Analisa-Wilayah_20250302-100000.pdf");
    if (kReadBackTools) {
        EXPECT_NE(pdfText(pdf).find("Rekap per Wilayah Tingkat 1"), std::string::npos);
    }
    const std::string xls = call("ExportLaporanExcel", json::array({"laba-rugi", "", "", 0}));
    EXPECT_EQ(fs::path(xls).filename(), "Laba-Rugi_20250302-100000.xlsx");
    const json files = call("ListFileLaporan", json::array());
    ASSERT_EQ(files.size(), 2u);
    OpenerLog log(data.path(), env);
    EXPECT_TRUE(call("BukaFile", json::array({pdf})).is_null());
    EXPECT_TRUE(call("BukaFolderLaporan", json::array()).is_null());
    // Sorted, the folder path comes before the PDF path, since it is a prefix of it.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{exportDir(), pdf}));

    // "stok" builds no document for export, so the table answers with an error body instead of a
    // result.
    auto bad = d.call(app, "ExportLaporanPDF", json::array({"stok", "", "", 0}));
    EXPECT_EQ(bad.body["error"], "jenis laporan tidak dikenal: \"stok\"");
    // The refused export wrote no file: the listing still holds two.
    EXPECT_EQ(call("ListFileLaporan", json::array()).size(), 2u);  // nothing written
    auto luar = d.call(app, "BukaFile", json::array({"/etc/passwd"}));
    EXPECT_EQ(luar.body["error"], "file di luar folder laporan tidak boleh dibuka");
}

}  // namespace
}  // namespace kel
