/*
 * Writes a report document into an XLSX workbook with libxlsxwriter, on one sheet: letterhead, an
 * optional KPI band, then each section's header, rows and optional total. Every cell format is
 * created once in buatGaya and shared by all cells. gaya builds the font and fill, and bingkai
 * adds the thin grey border. Column width is the largest of five, the KPI count and the widest
 * section. A row cursor moves down through the sections, and the workbook is closed on every path.
 */
#include "report/xlsx.hpp"

#include <algorithm>

#include <xlsxwriter.h>

#include "common/handle.hpp"
#include "common/text.hpp"

namespace kel {

namespace {

constexpr uint32_t kGaris = 0xD6DAE0;

// A size, colour or fill of zero keeps the library default. A fill needs the solid pattern, or the
// background colour would not show.
lxw_format* gaya(lxw_workbook* wb, bool tebal, double ukuran, uint32_t warna, uint32_t isi = 0, bool miring = false) {
    lxw_format* f = workbook_add_format(wb);
    if (tebal) format_set_bold(f);
    if (miring) format_set_italic(f);
    if (ukuran > 0) format_set_font_size(f, ukuran);
    if (warna) format_set_font_color(f, warna);
    if (isi) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, isi);
    }
    return f;
}

void bingkai(lxw_format* f) {
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, kGaris);
}

// The formats belong to the workbook and stay usable only until it is closed.
struct Gaya {
    lxw_format *judul, *meta, *judulBagian, *kpiLabel, *kpiNilai, *header;
    lxw_format *teks, *angka, *persen, *totalTeks, *totalAngka, *totalPersen;
};

Gaya buatGaya(lxw_workbook* wb) {
    Gaya g{};
    g.judul = gaya(wb, true, 16, 0x1A1D21);
    format_set_align(g.judul, LXW_ALIGN_VERTICAL_CENTER);
    g.meta = gaya(wb, false, 9, 0x5A6068, 0, true);
    g.judulBagian = gaya(wb, true, 9, 0x6B7078);
    g.kpiLabel = gaya(wb, true, 8, 0x8A8F98, 0xF5F7F9);
    g.kpiNilai = gaya(wb, true, 12, 0x1A1D21, 0xF5F7F9);
    for (auto* f : {g.kpiLabel, g.kpiNilai}) {
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    }
    g.header = gaya(wb, true, 10, 0x2D323A, 0xEEF0F3);
    format_set_align(g.header, LXW_ALIGN_CENTER);
    format_set_align(g.header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(g.header);
    bingkai(g.header);

    // Total cells are bold with a grey fill. Number formats only display the value: "0.0\"%\""
    // shows 12.5 as 12.5%, unlike Excel's % format, which would show 1250.0%.
    auto isiSel = [&](bool total, lxw_format_alignments arah, const char* angka) {
        lxw_format* f = total ? gaya(wb, true, 10, 0x1A1D21, 0xF2F4F7) : workbook_add_format(wb);
        format_set_align(f, arah);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        bingkai(f);
        if (angka) format_set_num_format(f, angka);
        return f;
    };
    g.teks = isiSel(false, LXW_ALIGN_LEFT, nullptr);
    g.angka = isiSel(false, LXW_ALIGN_RIGHT, "#,##0");
    g.persen = isiSel(false, LXW_ALIGN_RIGHT, "0.0\"%\"");
    g.totalTeks = isiSel(true, LXW_ALIGN_LEFT, nullptr);
    g.totalAngka = isiSel(true, LXW_ALIGN_RIGHT, "#,##0");
    g.totalPersen = isiSel(true, LXW_ALIGN_RIGHT, "0.0\"%\"");
    return g;
}

}  // namespace

Result<void> tulisXLS(const std::string& path, const Dokumen& d) {
    // Closing writes the file; on an early return the owner closes (and frees) it unchecked.
    Handle<lxw_workbook*, workbook_close> book{workbook_new(path.c_str())};
    if (!book) return fail("tidak bisa membuat workbook");
    lxw_workbook* wb = book.get();
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Laporan");
    if (!ws) return fail("tidak bisa menambah sheet Laporan");
    const Gaya g = buatGaya(wb);

    // W: the width of the layout, at least five columns.
    size_t lebar = std::max<size_t>(5, d.KPI_.size());
    for (const auto& b : d.Bagian) lebar = std::max(lebar, b.Kolom.size());
    // With 3 KPIs and sections of at most 7 columns, lebar is 7 and akhir is 6. Because akhir is
    // at least 4, the title in column akhir never lands inside the name merged over columns 0 to
    // 2.
    const lxw_col_t akhir = static_cast<lxw_col_t>(lebar - 1);

    // Letterhead.
    worksheet_merge_range(ws, 0, 0, 0, 2, upperASCII(d.Kop.Nama).c_str(), g.judul);
    worksheet_set_row(ws, 0, 26, nullptr);
    worksheet_merge_range(ws, 1, 0, 1, 2, barisKontak(d.Kop).c_str(), g.meta);
    worksheet_write_string(ws, 0, akhir, d.Judul.c_str(), g.judul);
    worksheet_write_string(ws, 1, akhir, ("Periode: " + d.Periode).c_str(), g.meta);
    worksheet_merge_range(ws, 3, 0, 3, akhir, (d.Judul + " - " + d.Subjudul).c_str(), g.judul);
    worksheet_set_row(ws, 3, 22, nullptr);
    worksheet_merge_range(ws, 4, 0, 4, akhir, ("Dicetak " + d.Dicetak + " oleh " + d.DicetakOleh).c_str(), g.meta);

    // Without KPIs, sections start at row 6. Otherwise the KPI label and value rows take rows 6
    // and 7, and row 8 stays blank.
    lxw_row_t z = 6;  // row 7
    if (!d.KPI_.empty()) {
        for (size_t i = 0; i < d.KPI_.size(); ++i) {
            const auto col = static_cast<lxw_col_t>(i);
            worksheet_write_string(ws, 6, col, upperASCII(d.KPI_[i].Label).c_str(), g.kpiLabel);
            worksheet_write_string(ws, 7, col, d.KPI_[i].Nilai.c_str(), g.kpiNilai);
        }
        worksheet_set_row(ws, 7, 22, nullptr);
        z = 9;  // row 10
    }

    for (const auto& b : d.Bagian) {
        // When column 0 holds the row number, every data column moves one place to the right.
        const lxw_col_t p = b.PakaiNomor ? 1 : 0;
        worksheet_merge_range(ws, z, 0, z, akhir, b.Judul.c_str(), g.judulBagian);
        const lxw_row_t h = z + 1;
        // Blank header cells are written across the full width so the fill and border span the
        // layout even when a section has fewer columns.
        for (lxw_col_t c = 0; c <= akhir; ++c) worksheet_write_blank(ws, h, c, g.header);
        if (b.PakaiNomor) worksheet_write_string(ws, h, 0, "No", g.header);
        for (size_t i = 0; i < b.Kolom.size(); ++i)
            worksheet_write_string(ws, h, static_cast<lxw_col_t>(i + p), b.Kolom[i].Judul.c_str(), g.header);
        worksheet_set_row(ws, h, 20, nullptr);

        auto tulisSel = [&](lxw_row_t r, const std::vector<SelDok>& sel, bool total) {
            for (size_t i = 0; i < sel.size(); ++i) {
                // Cells past the declared columns are formatted as text. "rupiah" uses the same
                // whole-number format as "angka".
                const std::string tipe = i < b.Kolom.size() ? b.Kolom[i].Tipe : "teks";
                lxw_format* f = total ? g.totalTeks : g.teks;
                if (tipe == "persen")
                    f = total ? g.totalPersen : g.persen;
                else if (tipe == "angka" || tipe == "rupiah")
                    f = total ? g.totalAngka : g.angka;
                const auto col = static_cast<lxw_col_t>(i + p);
                // A cell with a raw value is written as a real number so Excel can calculate with
                // it, and any other cell is written as its text.
                if (sel[i].Num)
                    worksheet_write_number(ws, r, col, *sel[i].Num, f);
                else
                    worksheet_write_string(ws, r, col, sel[i].Teks.c_str(), f);
            }
        };
        lxw_row_t r = h + 1;
        for (size_t n = 0; n < b.Baris.size(); ++n, ++r) {
            if (b.PakaiNomor) worksheet_write_number(ws, r, 0, static_cast<double>(n + 1), g.teks);
            tulisSel(r, b.Baris[n].Sel, false);
        }
        if (b.Total) {
            tulisSel(r, *b.Total, true);
            ++r;
        }
        z = r + 2;  // two empty rows before the next section
    }

    worksheet_set_column(ws, 0, 0, 6, nullptr);
    worksheet_set_column(ws, 1, akhir, 19, nullptr);
    worksheet_freeze_panes(ws, 0, 0);
    // In libxlsxwriter, paper index 9 is A4.
    worksheet_set_paper(ws, 9);
    worksheet_set_portrait(ws);

    // After release the Handle no longer owns the workbook, so it is closed only once. That close
    // writes the file and returns the error checked below.
    const lxw_error err = workbook_close(book.release());
    if (err != LXW_NO_ERROR) return fail(lxw_strerror(err));
    return {};
}

}  // namespace kel
