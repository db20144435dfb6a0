/*
 * Builds the printable report document for one report kind and cuts it into pages. buildDokumen
 * checks the date bounds, then fills the shared header: period text, print time, the printer's
 * name from the "kasir" setting and a letterhead taken from shop settings. It then branches on the
 * kind to fetch figures and fill the KPIs and sections with cells made by
 * teks/angka/rupiah/persen. paginasikan spends a millimetre budget per page to split each section
 * into page pieces, and previewDari joins the header with those pages for the preview.
 */
#include "report/dokumen.hpp"

#include <cmath>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/format.hpp"
#include "common/text.hpp"
#include "report/wilayah_analisa.hpp"

namespace kel {

// The checks run in this order so that each case sees both bounds already tested: with only "A"
// given the result is "A s.d. hari ini", and with "A" given twice it is just "A".
std::string teksPeriode(const std::string& dari, const std::string& sampai) {
    if (dari.empty() && sampai.empty()) return "Semua periode";
    if (sampai.empty()) return dari + " s.d. hari ini";
    if (dari.empty()) return "S.d. " + sampai;
    if (dari == sampai) return dari;
    return dari + " s.d. " + sampai;
}

std::string teksDicetak(TimePoint tp) {
    static const char* const bulan[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                        "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};
    // tm_mon runs 0 to 11 and indexes the month table directly; tm_year counts from 1900, hence
    // the addition below.
    const std::tm t = localTm(tp);
    // Indonesian writes the time of day with a full stop: 14.30.
    return fmt::format("{:02d} {} {:04d} {:02d}.{:02d}", t.tm_mday, bulan[t.tm_mon], t.tm_year + 1900, t.tm_hour,
                       t.tm_min);
}

std::string ambilSetting(Store* s, const std::string& key) {
    // A null store gives an empty string, so callers fall through to their own defaults.
    if (!s) return "";
    return trim(s->Setting(key));
}

KopDok kopDariToko(Store* s) {
    // Only the shop name has a fallback; address, phone and NPWP stay empty when unset, and
    // barisKontak then leaves them out.
    KopDok k;
    k.Nama = ambilSetting(s, "nama_toko");
    if (k.Nama.empty()) k.Nama = "KELANTRA";
    k.Alamat = ambilSetting(s, "alamat");
    k.Telp = ambilSetting(s, "telepon");
    k.NPWP = ambilSetting(s, "npwp");
    return k;
}

std::string barisKontak(const KopDok& k) {
    std::vector<std::string> parts;
    if (!k.Alamat.empty()) parts.push_back(k.Alamat);
    if (!k.Telp.empty()) parts.push_back("Telp. " + k.Telp);
    if (!k.NPWP.empty()) parts.push_back("NPWP " + k.NPWP);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes only between parts: address and NPWP alone give "<alamat>  |  NPWP
        // <npwp>", and nothing set gives an empty line.
        if (i) out += "  |  ";
        out += parts[i];
    }
    return out;
}

namespace {

// A text cell has no raw value, while the numeric helpers below keep the unformatted number beside
// its formatted text.
SelDok teks(std::string t) { return SelDok{std::move(t), std::nullopt}; }
SelDok angka(double v) { return SelDok{fmtAngka(0, v), v}; }
SelDok rupiah(double v) { return SelDok{fmtRupiah(v), v}; }
SelDok persen(double v) { return SelDok{fmtAngka(1, v) + "%", v}; }
std::string teksPersen(double v) { return fmtAngka(1, v) + "%"; }

// Shared by any row type with Trx and Omzet; namaOf supplies the first column's label, and
// lebar1/lebar3 size the first and last columns.
template <class Row>
BagianDok bagianOmzet(const std::string& judul, const std::string& kolom1, double lebar1, double lebar3,
                      const std::vector<Row>& rows, auto namaOf, std::optional<std::pair<int64_t, double>> total) {
    BagianDok b;
    b.Judul = judul;
    b.Kolom = {{kolom1, lebar1, "teks"}, {"Transaksi", 25, "angka"}, {"Omzet", lebar3, "rupiah"}};
    int64_t trx = 0;
    double omzet = 0;
    for (const auto& r : rows) {
        b.Baris.push_back(BarisDok{{teks(namaOf(r)), angka(static_cast<double>(r.Trx)), rupiah(r.Omzet)}});
        trx += r.Trx;
        omzet += r.Omzet;
    }
    // When totals are supplied, the TOTAL row shows them instead of the row sums; otherwise rows
    // with 3 and 5 transactions give a TOTAL of 8.
    if (total) {
        trx = total->first;
        omzet = total->second;
    }
    b.Total = std::vector<SelDok>{teks("TOTAL"), angka(static_cast<double>(trx)), rupiah(omzet)};
    return b;
}

}  // namespace

// Always returns three sections in fixed order (day, payment method, cashier); dari and sampai are
// not read, and only the daily section takes its TOTAL from the given report totals.
std::vector<BagianDok> bagianPenjualan(const std::string& /*dari*/, const std::string& /*sampai*/, int64_t totalTrx,
                                       double totalOmzet, const std::vector<LaporanHarian>& harian,
                                       const std::vector<LaporanMetode>& metode,
                                       const std::vector<LaporanKasir>& kasir) {
    std::vector<BagianDok> out;
    // A day arrives as the store reads a date ("2025-01-15T00:00:00Z"); the document prints the day.
    out.push_back(bagianOmzet("Omzet per Hari", "Tanggal", 30, 45, harian,
                              [](const LaporanHarian& h) { return h.Tanggal.substr(0, 10); },
                              std::make_pair(totalTrx, totalOmzet)));
    out.push_back(bagianOmzet("Omzet per Metode Pembayaran", "Metode", 50, 25, metode,
                              [](const LaporanMetode& m) { return m.Metode; }, std::nullopt));
    out.push_back(bagianOmzet("Omzet per Kasir", "Kasir", 50, 25, kasir, [](const LaporanKasir& k) { return k.Kasir; },
                              std::nullopt));
    return out;
}

Result<Dokumen> buildDokumen(Store& s, const std::string& jenis, const std::string& dari, const std::string& sampai,
                             int level) {
    // Both bounds are checked before anything is read; an empty bound is allowed and means that
    // side is open.
    for (const std::string* t : {&dari, &sampai})
        if (!t->empty() && !isDateYMD(*t)) return fail("tanggal laporan harus YYYY-MM-DD yang sah");
    Dokumen d;
    d.Jenis = jenis;
    d.Periode = teksPeriode(dari, sampai);
    d.Dicetak = teksDicetak(clock::now());
    d.DicetakOleh = ambilSetting(&s, "kasir");
    if (d.DicetakOleh.empty()) d.DicetakOleh = "Sistem";
    d.Kop = kopDariToko(&s);

    if (jenis == "laporan-penjualan") {
        KTRY_SET(auto lp, GetLaporanPenjualan(s, dari, sampai));
        d.Judul = "LAPORAN PENJUALAN";
        d.Subjudul = "Rekapitulasi omzet penjualan";
        // Guarded so a period without transactions shows an average of 0 instead of dividing by
        // zero.
        const double rata = lp.TotalTrx > 0 ? lp.TotalOmzet / static_cast<double>(lp.TotalTrx) : 0;
        d.KPI_ = {{"Total Transaksi", fmtAngka(0, static_cast<double>(lp.TotalTrx))},
                  {"Total Omzet", fmtRupiah(lp.TotalOmzet)},
                  {"Rata-rata / Trx", "Rp " + fmtRupiahRingkas(rata)},
                  {"Hari Aktif", fmtAngka(0, static_cast<double>(lp.Harian.size()))}};
        d.Bagian = bagianPenjualan(dari, sampai, lp.TotalTrx, lp.TotalOmzet, lp.Harian, lp.PerMetode, lp.PerKasir);
    } else if (jenis == "terlaris") {
        KTRY_SET(auto rows, GetProdukTerlaris(s, dari, sampai, 100));
        d.Judul = "LAPORAN PRODUK TERLARIS";
        d.Subjudul = "Peringkat penjualan berdasarkan omzet";
        double qty = 0, omzet = 0, sumPct = 0;
        BagianDok b;
        b.Judul = "Peringkat Produk";
        b.PakaiNomor = true;
        b.Kolom = {{"Kode", 16, "teks"},
                   {"Nama Produk", 44, "teks"},
                   {"Qty", 12, "angka"},
                   {"Omzet", 16, "rupiah"},
                   {"Margin", 16, "rupiah"}};
        for (const auto& r : rows) {
            qty += r.Qty;
            omzet += r.Omzet;
            // The average margin is an unweighted mean of per-product percentages; a product with
            // zero omzet adds nothing to the sum but still counts in the divisor, so 20%, 40% and
            // one zero-omzet product average 20%.
            if (r.Omzet != 0) sumPct += r.Margin / r.Omzet * 100;
            b.Baris.push_back(BarisDok{{teks(r.Kode), teks(r.Nama), angka(r.Qty), rupiah(r.Omzet), rupiah(r.Margin)}});
        }
        const double m = rows.empty() ? 0 : sumPct / static_cast<double>(rows.size());
        d.KPI_ = {{"Jumlah Produk", fmtAngka(0, static_cast<double>(rows.size()))},
                  {"Total Qty Terjual", fmtAngka(0, qty)},
                  {"Total Omzet", fmtRupiah(omzet)},
                  {"Rata-rata Margin", teksPersen(m)}};
        // A TOTAL row only when there are rows; its second cell counts the products and the margin
        // cell is left blank.
        if (!rows.empty())
            b.Total = std::vector<SelDok>{teks("TOTAL"), teks(fmtAngka(0, static_cast<double>(rows.size())) + " produk"),
                                          angka(qty), rupiah(omzet), teks("")};
        d.Bagian.push_back(std::move(b));
    } else if (jenis == "laba-rugi") {
        KTRY_SET(auto lr, GetLabaRugi(s, dari, sampai));
        d.Judul = "LAPORAN LABA RUGI";
        d.Subjudul = "Rekapitulasi laba kotor penjualan, tanpa PPN dan retur";
        d.KPI_ = {{"Penjualan Bersih", fmtRupiah(lr.PenjualanBersih)},
                  {"Harga Pokok (HPP)", fmtRupiah(lr.HPP)},
                  {"Laba Kotor", fmtRupiah(lr.LabaKotor)},
                  {"Margin", teksPersen(lr.MarginPct)}};
        BagianDok b;
        b.Judul = "Rincian Laba Rugi";
        b.Kolom = {{"Keterangan", 54, "teks"}, {"Nilai", 26, "rupiah"}, {"Keterangan", 20, "teks"}};
        // Tax, returns and cost of sales are negated so they print as deductions; the cost of
        // returned goods stays positive because it is added back.
        b.Baris = {BarisDok{{teks("Penjualan Kotor"), rupiah(lr.Omzet), teks("termasuk PPN")}},
                   BarisDok{{teks("PPN Keluaran"), rupiah(-lr.PPN), teks("disetor ke negara")}},
                   BarisDok{{teks("Retur Penjualan"), rupiah(-lr.ReturPenjualan), teks("")}},
                   BarisDok{{teks("Penjualan Bersih"), rupiah(lr.PenjualanBersih), teks("")}},
                   BarisDok{{teks("Harga Pokok Penjualan (HPP)"), rupiah(-lr.HPPPenjualan), teks("")}},
                   BarisDok{{teks("HPP Barang Diretur"), rupiah(lr.HPPRetur), teks("kembali ke stok")}},
                   BarisDok{{teks("Laba Kotor"), rupiah(lr.LabaKotor), teks("")}}};
        // This section's last row is the margin percentage, not a sum of the rows above.
        b.Total = std::vector<SelDok>{teks("MARGIN"), persen(lr.MarginPct), teks("")};
        d.Bagian.push_back(std::move(b));
    } else if (jenis == "wilayah") {
        KTRY_SET(auto a, GetAnalisaWilayah(s, level, dari, sampai));
        d.Judul = "ANALISA PENJUALAN PER WILAYAH";
        d.Subjudul = "Rekap omzet dan margin per " + lowerASCII(a.LevelNama);
        d.KPI_ = {{"Total Omzet", fmtRupiah(a.TotalOmzet)},
                  {"Total Margin", fmtRupiah(a.TotalMargin)},
                  {"Margin", teksPersen(a.MarginPct)},
                  {"Jumlah Wilayah", fmtAngka(0, static_cast<double>(a.Baris.size()))}};
        BagianDok b;
        b.Judul = "Rekap per " + a.LevelNama;
        b.PakaiNomor = true;
        b.Kolom = {{"Wilayah", 30, "teks"},  {"Induk", 20, "teks"},  {"Transaksi", 11, "angka"},
                   {"Pelanggan", 10, "angka"}, {"Omzet", 16, "rupiah"}, {"Margin", 16, "rupiah"},
                   {"Margin %", 12, "persen"}};
        // Captures b by reference, so every call appends to this section's rows.
        auto baris = [&](const WilayahStat& w, const std::string& induk) {
            b.Baris.push_back(BarisDok{{teks(w.Nama), teks(induk), angka(static_cast<double>(w.Trx)),
                                        angka(static_cast<double>(w.JumlahPelanggan)), rupiah(w.Omzet),
                                        rupiah(w.Margin), persen(w.MarginPct)}});
        };
        for (const auto& w : a.Baris) baris(w, w.Induk);
        // Sales without a region come last, with an empty parent column.
        if (a.TanpaWilayah) baris(*a.TanpaWilayah, "");
        // The TOTAL takes the analysis's own totals, and the customer column is left blank.
        if (!b.Baris.empty())
            b.Total = std::vector<SelDok>{teks("TOTAL"),          teks(""),
                                          angka(static_cast<double>(a.TotalTrx)), teks(""),
                                          rupiah(a.TotalOmzet),   rupiah(a.TotalMargin),
                                          persen(a.MarginPct)};
        d.Bagian.push_back(std::move(b));
    } else {
        // An unknown kind fails even though the header was already filled; no document is
        // returned.
        return fail(fmt::format("jenis laporan tidak dikenal: \"{}\"", jenis));
    }
    return d;
}

std::vector<HalamanDok> paginasikan(const Dokumen& d) {
    // Heights in millimetres of an A4 page; the letterhead (and the KPI band) repeat on every page.
    constexpr double kBaris = 6.2, kJudulAwal = 16, kJudulLanjut = 7, kJarak = 5, kKosong = 12;
    // A KPI band on the page takes 20 mm, leaving 213 instead of 233 for sections.
    const double budget = d.KPI_.empty() ? 233 : 213;

    std::vector<HalamanDok> pages;
    HalamanDok cur;
    double left = budget;
    // Only a page holding something is kept and numbered from 1; the budget is reset either way,
    // so calling it on an empty page only refills left.
    auto tutup = [&] {
        if (!cur.Bagian.empty()) {
            cur.Nomor = static_cast<int>(pages.size()) + 1;
            pages.push_back(std::move(cur));
            cur = HalamanDok{};
        }
        left = budget;
    };

    for (const auto& sec : d.Bagian) {
        BagianHalaman proto;
        proto.Judul = sec.Judul;
        proto.PakaiNomor = sec.PakaiNomor;
        for (const auto& k : sec.Kolom) {
            proto.Kolom.push_back(k.Judul);
            proto.Lebar.push_back(k.Lebar);
            proto.Tipe.push_back(k.Tipe);
        }
        const size_t n = sec.Baris.size();
        if (n > 0) {
            const double T = sec.Total ? kBaris : 0;  // reserved on every piece of the section
            size_t i = 0;
            while (i < n) {
                const double H = i == 0 ? kJudulAwal : kJudulLanjut;
                // Each piece needs its title height, first or continued, plus room kept for the
                // TOTAL row; when not even one data row fits, the page is closed and the piece
                // starts on a fresh one.
                double room = left - H - T;
                if (room < kBaris) {
                    tutup();
                    room = budget - H - T;
                }
                // The small allowance keeps an exact fit from losing a row to rounding.
                size_t k = static_cast<size_t>(std::max(1.0, std::floor(room / kBaris + 1e-9)));
                k = std::min(k, n - i);
                BagianHalaman p = proto;
                p.Lanjutan = i > 0;
                for (size_t r = i; r < i + k; ++r) p.Baris.push_back(sec.Baris[r].Sel);
                const bool last = i + k == n;
                if (last && sec.Total) p.Total = sec.Total;
                // Only the space actually used is taken, and the TOTAL row counts only on the
                // final piece.
                left -= H + static_cast<double>(k) * kBaris + (last && sec.Total ? kBaris : 0);
                cur.Bagian.push_back(std::move(p));
                i += k;
            }
            left -= kJarak;
            // After the gap between sections, a page with less than two rows' room is closed so
            // the next section starts on a new page.
            if (left < 2 * kBaris) tutup();
        } else {
            // Title, header and the "no data" line need 18.2; the piece then takes 12.
            if (left < 18.2) tutup();
            BagianHalaman p = proto;
            // An empty section becomes a single piece with no rows and no numbering, flagged so
            // the renderer prints its "no data" line.
            p.PakaiNomor = false;
            p.Kosong = true;
            cur.Bagian.push_back(std::move(p));
            left -= kKosong;
        }
    }
    // Flushes the last page still being filled.
    tutup();
    // This happens only when the document has no sections, since any section adds a piece; the
    // result is then one empty page numbered 1.
    if (pages.empty()) pages.push_back(HalamanDok{1, {}});
    return pages;
}

PreviewLaporan previewDari(Dokumen& d) {
    auto pages = paginasikan(d);
    // Writes the page count back into the caller's document as well as into the preview.
    d.TotalHalaman = static_cast<int>(pages.size());
    PreviewLaporan p;
    // Copies only the shared header part of the document into the preview through the base-class
    // assignment.
    static_cast<KepalaDok&>(p) = d;
    p.Halaman = std::move(pages);
    p.TotalHalaman = d.TotalHalaman;
    return p;
}

Result<PreviewLaporan> PreviewLaporanDok(Store& s, const std::string& jenis, const std::string& dari,
                                         const std::string& sampai, int level) {
    KTRY_SET(auto d, buildDokumen(s, jenis, dari, sampai, level));
    return previewDari(d);
}

}  // namespace kel
