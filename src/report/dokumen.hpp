#pragma once
// The printable report document: letterhead, title, period, headline figures and tabular sections
// whose cells are already formatted (numeric cells also carry their raw value). One builder makes
// it from a report kind, one paginator cuts it into A4 pages; the preview, the PDF and the
// spreadsheet all consume the same document.
#include <optional>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/record.hpp"
#include "report/laporan.hpp"
#include "schema/store.hpp"

namespace kel {

struct KopDok {
    std::string Nama, Alamat, Telp, NPWP;
    KEL_FIELDS(KopDok, F("nama", &KopDok::Nama), F("alamat", &KopDok::Alamat), F("telp", &KopDok::Telp),
               F("npwp", &KopDok::NPWP))
};

struct KPI {
    std::string Label, Nilai;
    KEL_FIELDS(KPI, F("label", &KPI::Label), F("nilai", &KPI::Nilai))
};

struct KolomDok {
    std::string Judul;
    double Lebar = 0;
    std::string Tipe;  // "teks", "angka", "rupiah" or "persen"
    KEL_FIELDS(KolomDok, F("judul", &KolomDok::Judul), F("lebar", &KolomDok::Lebar), F("tipe", &KolomDok::Tipe))
};

// A cell: the text shown and, for a numeric cell, its raw value ("num" is left out when absent).
struct SelDok {
    std::string Teks;
    std::optional<double> Num;
    KEL_FIELDS(SelDok, F("teks", &SelDok::Teks), FO("num", &SelDok::Num))
};

struct BarisDok {
    std::vector<SelDok> Sel;
    KEL_FIELDS(BarisDok, F("sel", &BarisDok::Sel))
};

struct BagianDok {
    std::string Judul;
    std::vector<KolomDok> Kolom;
    std::vector<BarisDok> Baris;
    std::optional<std::vector<SelDok>> Total;  // the TOTAL row; "total" left out when absent
    bool PakaiNomor = false;
    KEL_FIELDS(BagianDok, F("judul", &BagianDok::Judul), F("kolom", &BagianDok::Kolom), F("baris", &BagianDok::Baris),
               FO("total", &BagianDok::Total), F("pakaiNomor", &BagianDok::PakaiNomor))
};

// What a report and its preview share: its kind, title, period, letterhead and key figures.
struct KepalaDok {
    std::string Jenis, Judul, Periode;
    KopDok Kop;
    std::vector<KPI> KPI_;
    KEL_FIELDS(KepalaDok, F("jenis", &KepalaDok::Jenis), F("judul", &KepalaDok::Judul),
               F("periode", &KepalaDok::Periode), F("kop", &KepalaDok::Kop), F("kpi", &KepalaDok::KPI_))
};

struct Dokumen : KepalaDok {
    std::string Subjudul, Dicetak, DicetakOleh;
    std::vector<BagianDok> Bagian;
    int TotalHalaman = 0;
    KEL_FIELDS_AFTER(Dokumen, KepalaDok, F("subjudul", &Dokumen::Subjudul), F("dicetak", &Dokumen::Dicetak),
                     F("dicetakOleh", &Dokumen::DicetakOleh), F("bagian", &Dokumen::Bagian),
                     F("totalHalaman", &Dokumen::TotalHalaman))
};

// The piece of one section that falls on one page.
struct BagianHalaman {
    std::string Judul;
    std::vector<std::string> Kolom;
    std::vector<double> Lebar;
    std::vector<std::string> Tipe;
    std::vector<std::vector<SelDok>> Baris;
    std::optional<std::vector<SelDok>> Total;  // only on the piece holding the section's last row
    bool PakaiNomor = false;
    bool Lanjutan = false;  // continues a section begun on an earlier page (title not repeated)
    bool Kosong = false;    // the section has no rows at all
    KEL_FIELDS(BagianHalaman, F("judul", &BagianHalaman::Judul), F("kolom", &BagianHalaman::Kolom),
               F("lebar", &BagianHalaman::Lebar), F("tipe", &BagianHalaman::Tipe), F("baris", &BagianHalaman::Baris),
               FO("total", &BagianHalaman::Total), F("pakaiNomor", &BagianHalaman::PakaiNomor),
               F("lanjutan", &BagianHalaman::Lanjutan), F("kosong", &BagianHalaman::Kosong))
};

struct HalamanDok {
    int Nomor = 1;
    std::vector<BagianHalaman> Bagian;
    KEL_FIELDS(HalamanDok, F("nomor", &HalamanDok::Nomor), F("bagian", &HalamanDok::Bagian))
};

struct PreviewLaporan : KepalaDok {
    std::vector<HalamanDok> Halaman;
    int TotalHalaman = 0;
    KEL_FIELDS_AFTER(PreviewLaporan, KepalaDok, F("halaman", &PreviewLaporan::Halaman),
                     F("totalHalaman", &PreviewLaporan::TotalHalaman))
};

// Period text of a request: "Semua periode", "<dari> s.d. hari ini", "S.d. <sampai>", "<dari>" or
// "<dari> s.d. <sampai>".
std::string teksPeriode(const std::string& dari, const std::string& sampai);
// Print time as "05 March 2025 14:30".
std::string teksDicetak(TimePoint tp);
// A setting without surrounding white space; empty without a store.
std::string ambilSetting(Store* s, const std::string& key);
KopDok kopDariToko(Store* s);
// The contact line under the shop name: address, "Telp. ..." and "NPWP ...", the non-empty ones
// joined by "  |  ".
std::string barisKontak(const KopDok& k);

std::vector<BagianDok> bagianPenjualan(const std::string& dari, const std::string& sampai, int64_t totalTrx,
                                       double totalOmzet, const std::vector<LaporanHarian>& harian,
                                       const std::vector<LaporanMetode>& metode,
                                       const std::vector<LaporanKasir>& kasir);

// Builds the document of a report kind ("laporan-penjualan", "terlaris", "laba-rugi", "wilayah").
Result<Dokumen> buildDokumen(Store& s, const std::string& jenis, const std::string& dari, const std::string& sampai,
                             int level);

// Cuts the sections into A4 pages (never returns an empty list).
std::vector<HalamanDok> paginasikan(const Dokumen& d);

// The document of a report kind, paginated for the page's preview.
Result<PreviewLaporan> PreviewLaporanDok(Store& s, const std::string& jenis, const std::string& dari,
                                         const std::string& sampai, int level);
PreviewLaporan previewDari(Dokumen& d);

}  // namespace kel
