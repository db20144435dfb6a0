#pragma once
// The back office's opening screen: today's sales, a rolling week, stock figures, a seven-day
// chart, the best sellers of the last thirty days and the products lowest in stock.
#include <cstdint>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "schema/store.hpp"

namespace kel {

struct GrafikPoint {
    std::string Hari;     // day of the month, two digits
    std::string Tanggal;  // YYYY-MM-DD
    double Omzet = 0;
    int64_t Trx = 0;
    KEL_FIELDS(GrafikPoint, F("hari", &GrafikPoint::Hari), F("tanggal", &GrafikPoint::Tanggal),
               F("omzet", &GrafikPoint::Omzet), F("trx", &GrafikPoint::Trx))
};

struct TopProduk {
    std::string Kode;
    std::string Nama;
    double Qty = 0;
    double Total = 0;
    KEL_FIELDS(TopProduk, F("kode", &TopProduk::Kode), F("nama", &TopProduk::Nama), F("qty", &TopProduk::Qty),
               F("total", &TopProduk::Total))
};

struct StokRendah {
    std::string Kode;
    std::string Nama;
    double Stok = 0;
    double StokMin = 0;
    KEL_FIELDS(StokRendah, F("kode", &StokRendah::Kode), F("nama", &StokRendah::Nama), F("stok", &StokRendah::Stok),
               F("stokMin", &StokRendah::StokMin))
};

struct DashboardStats {
    std::string Tanggal;
    int64_t TrxHariIni = 0;
    double OmzetHariIni = 0;
    double MasukHariIni = 0;
    double KembaliHariIni = 0;
    double RataTrx = 0;
    double Omzet7Hari = 0;
    int64_t TotalProduk = 0;
    int64_t StokMenipis = 0;
    int64_t HoldAktif = 0;
    double NilaiPersediaan = 0;
    std::vector<GrafikPoint> Grafik;
    std::vector<TopProduk> TopProduk_;
    std::vector<StokRendah> StokRendah_;
    KEL_FIELDS(DashboardStats, F("tanggal", &DashboardStats::Tanggal), F("trxHariIni", &DashboardStats::TrxHariIni),
               F("omzetHariIni", &DashboardStats::OmzetHariIni), F("masukHariIni", &DashboardStats::MasukHariIni),
               F("kembaliHariIni", &DashboardStats::KembaliHariIni), F("rataTrx", &DashboardStats::RataTrx),
               F("omzet7Hari", &DashboardStats::Omzet7Hari), F("totalProduk", &DashboardStats::TotalProduk),
               F("stokMenipis", &DashboardStats::StokMenipis), F("holdAktif", &DashboardStats::HoldAktif),
               F("nilaiPersediaan", &DashboardStats::NilaiPersediaan), F("grafik", &DashboardStats::Grafik),
               F("topProduk", &DashboardStats::TopProduk_), F("stokRendah", &DashboardStats::StokRendah_))
};

// The figures of one day (YYYY-MM-DD; empty means today). The chart always covers the seven days
// ending with the clock's today, whatever day is reported.
Result<DashboardStats> Dashboard(Store& s, const std::string& tanggal);
// The same read from the sales and their lines themselves instead of the summaries (used when the
// day is not a calendar date).
Result<DashboardStats> dashboardLangsung(Store& s, const std::string& tanggal);

}  // namespace kel
