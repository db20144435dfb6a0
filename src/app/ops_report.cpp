// Reporting operations: each takes the current store and answers the store function's result
// unchanged (the store's error when there is none).
#include "app/operations.hpp"
#include "report/dokumen.hpp"
#include "report/files.hpp"
#include "report/laporan.hpp"
#include "store/dashboard.hpp"
#include "store/wilayah_analisa.hpp"

namespace kel {

void registerReportOps(Dispatcher& d) {
    d.op("GetDashboard", [](App& a, std::string tanggal) -> Result<DashboardStats> {
        KTRY_SET(auto s, a.db());
        return Dashboard(*s, tanggal);
    });
    d.op("GetLaporanPenjualan", [](App& a, std::string dari, std::string sampai) -> Result<LaporanPenjualan> {
        KTRY_SET(auto s, a.db());
        return GetLaporanPenjualan(*s, dari, sampai);
    });
    d.op("GetProdukTerlaris",
         [](App& a, std::string dari, std::string sampai, int limit) -> Result<std::vector<ProdukTerlarisRow>> {
             KTRY_SET(auto s, a.db());
             return GetProdukTerlaris(*s, dari, sampai, limit);
         });
    d.op("GetLabaRugi", [](App& a, std::string dari, std::string sampai) -> Result<LabaRugi> {
        KTRY_SET(auto s, a.db());
        return GetLabaRugi(*s, dari, sampai);
    });
    d.op("GetLaporanStok", [](App& a, std::string kategori) -> Result<LaporanStok> {
        KTRY_SET(auto s, a.db());
        return GetLaporanStok(*s, kategori);
    });
    d.op("GetLaporanPembelian", [](App& a, std::string dari, std::string sampai) -> Result<LaporanPembelian> {
        KTRY_SET(auto s, a.db());
        return GetLaporanPembelian(*s, dari, sampai);
    });
    d.op("GetLaporanMutasiStok", [](App& a, std::string dari, std::string sampai) -> Result<LaporanMutasiStok> {
        KTRY_SET(auto s, a.db());
        return GetLaporanMutasiStok(*s, dari, sampai);
    });
    d.op("GetAnalisaWilayah", [](App& a, int level, std::string dari, std::string sampai) -> Result<AnalisaWilayah> {
        KTRY_SET(auto s, a.db());
        return GetAnalisaWilayah(*s, level, dari, sampai);
    });
    d.op("PreviewLaporan",
         [](App& a, std::string jenis, std::string dari, std::string sampai, int level) -> Result<PreviewLaporan> {
             return PreviewLaporanDok(a, jenis, dari, sampai, level);
         });
    d.op("ExportLaporanPDF",
         [](App& a, std::string jenis, std::string dari, std::string sampai, int level) -> Result<std::string> {
             return ExportLaporanPDF(a, jenis, dari, sampai, level);
         });
    d.op("ExportLaporanExcel",
         [](App& a, std::string jenis, std::string dari, std::string sampai, int level) -> Result<std::string> {
             return ExportLaporanExcel(a, jenis, dari, sampai, level);
         });
    d.op("BukaFile", [](App&, std::string path) -> Result<void> { return BukaFile(path); });
    d.op("BukaFolderLaporan", [](App&) -> Result<void> { return BukaFolderLaporan(); });
    d.op("ListFileLaporan", [](App&) -> Result<std::vector<FileLaporan>> { return ListFileLaporan(); });
}

}  // namespace kel
