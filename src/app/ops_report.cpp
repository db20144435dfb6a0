// Reporting operations: each takes the current store and answers the store function's result
// unchanged (the store's error when there is none). The report files need no store.
#include "app/operations.hpp"
#include "report/dokumen.hpp"
#include "report/files.hpp"
#include "report/dashboard.hpp"
#include "report/laporan.hpp"
#include "report/wilayah_analisa.hpp"

namespace kel {

void registerReportOps(Dispatcher& d) {
    d.op("GetDashboard", fromStore(Dashboard));
    d.op("GetLaporanPenjualan", fromStore(GetLaporanPenjualan));
    d.op("GetProdukTerlaris", fromStore(GetProdukTerlaris));
    d.op("GetLabaRugi", fromStore(GetLabaRugi));
    d.op("GetLaporanStok", fromStore(GetLaporanStok));
    d.op("GetLaporanPembelian", fromStore(GetLaporanPembelian));
    d.op("GetLaporanMutasiStok", fromStore(GetLaporanMutasiStok));
    d.op("GetAnalisaWilayah", fromStore(GetAnalisaWilayah));
    d.op("PreviewLaporan", fromStore(PreviewLaporanDok));
    d.op("ExportLaporanPDF", fromStore(ExportLaporanPDF));
    d.op("ExportLaporanExcel", fromStore(ExportLaporanExcel));
    d.op("BukaFile", [](App&, std::string path) { return BukaFile(path); });
    d.op("BukaFolderLaporan", [](App&) { return BukaFolderLaporan(); });
    d.op("ListFileLaporan", [](App&) { return ListFileLaporan(); });
}

}  // namespace kel
