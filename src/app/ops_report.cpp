// Reporting operations: each takes the current store and answers the store function's result
// unchanged (the store's error when there is none). The report files need no store.
#include "app/operations.hpp"
#include "report/dokumen.hpp"
#include "report/files.hpp"
#include "report/dashboard.hpp"
#include "report/laporan.hpp"
#include "report/wilayah_analisa.hpp"

namespace kel {

namespace {

// A report row over a period (dari, sampai, then its own arguments): the period is checked first.
template <class R, class... A>
auto overPeriod(R (*fn)(Store&, const std::string&, const std::string&, A...)) {
    return std::function<R(App&, std::string, std::string, std::decay_t<A>...)>(
        [fn](App& a, std::string dari, std::string sampai, std::decay_t<A>... args) -> R {
            KTRY(periksaPeriode(dari, sampai));
            return fromStore(fn)(a, dari, sampai, args...);
        });
}

// A report document's row (kind, dari, sampai, level): the period is checked first.
template <class R>
auto documentOverPeriod(R (*fn)(Store&, const std::string&, const std::string&, const std::string&, int)) {
    return std::function<R(App&, std::string, std::string, std::string, int)>(
        [fn](App& a, std::string jenis, std::string dari, std::string sampai, int level) -> R {
            KTRY(periksaPeriode(dari, sampai));
            return fromStore(fn)(a, jenis, dari, sampai, level);
        });
}

}  // namespace

void registerReportOps(Dispatcher& d) {
    d.op("GetDashboard", {"tanggal"}, fromStore(Dashboard));
    d.op("GetLaporanPenjualan", {"dari", "sampai"}, overPeriod(GetLaporanPenjualan));
    d.op("GetProdukTerlaris", {"dari", "sampai", "limit"}, overPeriod(GetProdukTerlaris));
    d.op("GetLabaRugi", {"dari", "sampai"}, overPeriod(GetLabaRugi));
    d.op("GetLaporanStok", {"kategori"}, fromStore(GetLaporanStok));
    d.op("GetLaporanPembelian", {"dari", "sampai"}, overPeriod(GetLaporanPembelian));
    d.op("GetLaporanMutasiStok", {"dari", "sampai"}, overPeriod(GetLaporanMutasiStok));
    d.op("GetAnalisaWilayah", {"level", "dari", "sampai"},
         [](App& a, int level, std::string dari, std::string sampai) -> Result<AnalisaWilayah> {
             KTRY(periksaPeriode(dari, sampai));
             return fromStore(GetAnalisaWilayah)(a, level, dari, sampai);
         });
    d.op("PreviewLaporan", {"jenis", "dari", "sampai", "level"}, documentOverPeriod(PreviewLaporanDok));
    d.op("ExportLaporanPDF", {"jenis", "dari", "sampai", "level"}, documentOverPeriod(ExportLaporanPDF));
    d.op("ExportLaporanExcel", {"jenis", "dari", "sampai", "level"}, documentOverPeriod(ExportLaporanExcel));
    d.op("BukaFile", {"path"}, [](App&, std::string path) { return BukaFile(path); });
    d.op("BukaFolderLaporan", [](App&) { return BukaFolderLaporan(); });
    d.op("ListFileLaporan", [](App&) { return ListFileLaporan(); });
}

}  // namespace kel
