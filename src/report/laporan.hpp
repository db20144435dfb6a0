#pragma once
// The read-only report queries of the back office: sales, best sellers, gross profit, stock,
// purchases and stock movement. Periods are two date texts (YYYY-MM-DD or empty for no bound,
// both inclusive) passed to the database unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "schema/store.hpp"

namespace kel {

struct LaporanHarian {
    std::string Tanggal;
    int64_t Trx = 0;
    double Omzet = 0;
    KEL_FIELDS(LaporanHarian, F("tanggal", &LaporanHarian::Tanggal), F("trx", &LaporanHarian::Trx),
               F("omzet", &LaporanHarian::Omzet))
};
struct LaporanMetode {
    std::string Metode;
    int64_t Trx = 0;
    double Omzet = 0;
    KEL_FIELDS(LaporanMetode, F("metode", &LaporanMetode::Metode), F("trx", &LaporanMetode::Trx),
               F("omzet", &LaporanMetode::Omzet))
};
struct LaporanKasir {
    std::string Kasir;
    int64_t Trx = 0;
    double Omzet = 0;
    KEL_FIELDS(LaporanKasir, F("kasir", &LaporanKasir::Kasir), F("trx", &LaporanKasir::Trx),
               F("omzet", &LaporanKasir::Omzet))
};
struct LaporanPenjualan {
    std::string Dari, Sampai;
    int64_t TotalTrx = 0;
    double TotalOmzet = 0;
    std::vector<LaporanHarian> Harian;
    std::vector<LaporanMetode> PerMetode;
    std::vector<LaporanKasir> PerKasir;
    KEL_FIELDS(LaporanPenjualan, F("dari", &LaporanPenjualan::Dari), F("sampai", &LaporanPenjualan::Sampai),
               F("totalTrx", &LaporanPenjualan::TotalTrx), F("totalOmzet", &LaporanPenjualan::TotalOmzet),
               FN("harian", &LaporanPenjualan::Harian), FN("perMetode", &LaporanPenjualan::PerMetode),
               FN("perKasir", &LaporanPenjualan::PerKasir))
};

struct ProdukTerlarisRow {
    std::string Kode, Nama;
    double Qty = 0, Omzet = 0, Margin = 0;
    KEL_FIELDS(ProdukTerlarisRow, F("kode", &ProdukTerlarisRow::Kode), F("nama", &ProdukTerlarisRow::Nama),
               F("qty", &ProdukTerlarisRow::Qty), F("omzet", &ProdukTerlarisRow::Omzet),
               F("margin", &ProdukTerlarisRow::Margin))
};

// Gross profit of a period. The PPN the sales charged is owed to the state and the sales returns
// gave goods back: neither is revenue of the shop. So
//   penjualanBersih = omzet − ppn − returPenjualan
//   hpp             = hppPenjualan − hppRetur
//   labaKotor       = penjualanBersih − hpp,   marginPct = labaKotor ÷ penjualanBersih × 100
struct LabaRugi {
    std::string Dari, Sampai;
    double Omzet = 0;            // the completed sales' totals, PPN included (gross sales)
    double HPP = 0;              // cost of the goods sold, less the cost of the goods returned
    double LabaKotor = 0;
    double MarginPct = 0;        // of the net sales; 0 when they are not above 0
    double PPN = 0;              // PPN on those sales
    double ReturPenjualan = 0;   // value of the sales returns recorded in the period (without PPN)
    double PenjualanBersih = 0;  // net sales
    double HPPPenjualan = 0;     // cost of the goods sold (purchase price captured on each sale line)
    double HPPRetur = 0;         // cost of the goods that came back
    KEL_FIELDS(LabaRugi, F("dari", &LabaRugi::Dari), F("sampai", &LabaRugi::Sampai), F("omzet", &LabaRugi::Omzet),
               F("hpp", &LabaRugi::HPP), F("labaKotor", &LabaRugi::LabaKotor), F("marginPct", &LabaRugi::MarginPct),
               F("ppn", &LabaRugi::PPN), F("returPenjualan", &LabaRugi::ReturPenjualan),
               F("penjualanBersih", &LabaRugi::PenjualanBersih), F("hppPenjualan", &LabaRugi::HPPPenjualan),
               F("hppRetur", &LabaRugi::HPPRetur))
};

struct StokRow {
    std::string Kode, Nama, Kategori, Satuan;
    double Stok = 0, StokMin = 0, HargaBeli = 0, HargaJual = 0, NilaiStok = 0;
    std::string Status;
    KEL_FIELDS(StokRow, F("kode", &StokRow::Kode), F("nama", &StokRow::Nama), F("kategori", &StokRow::Kategori),
               F("satuan", &StokRow::Satuan), F("stok", &StokRow::Stok), F("stokMin", &StokRow::StokMin),
               F("hargaBeli", &StokRow::HargaBeli), F("hargaJual", &StokRow::HargaJual),
               F("nilaiStok", &StokRow::NilaiStok), F("status", &StokRow::Status))
};
struct LaporanStok {
    int64_t TotalProduk = 0;
    double TotalStok = 0, NilaiPersediaan = 0;
    int64_t StokNormal = 0, StokMenipis = 0, StokKosong = 0;
    std::vector<StokRow> Baris;
    KEL_FIELDS(LaporanStok, F("totalProduk", &LaporanStok::TotalProduk), F("totalStok", &LaporanStok::TotalStok),
               F("nilaiPersediaan", &LaporanStok::NilaiPersediaan), F("stokNormal", &LaporanStok::StokNormal),
               F("stokMenipis", &LaporanStok::StokMenipis), F("stokKosong", &LaporanStok::StokKosong),
               FN("baris", &LaporanStok::Baris))
};

struct StatusTrx {
    std::string Status;
    int64_t Trx = 0;
    double Total = 0;
    KEL_FIELDS(StatusTrx, F("status", &StatusTrx::Status), F("trx", &StatusTrx::Trx), F("total", &StatusTrx::Total))
};
struct SupplierTrx {
    std::string SupplierKode, SupplierNama;
    int64_t Trx = 0;
    double Total = 0;
    KEL_FIELDS(SupplierTrx, F("supplierKode", &SupplierTrx::SupplierKode),
               F("supplierNama", &SupplierTrx::SupplierNama), F("trx", &SupplierTrx::Trx),
               F("total", &SupplierTrx::Total))
};
struct HarianTrx {
    std::string Tanggal;
    int64_t Trx = 0;
    double Total = 0;
    KEL_FIELDS(HarianTrx, F("tanggal", &HarianTrx::Tanggal), F("trx", &HarianTrx::Trx), F("total", &HarianTrx::Total))
};
struct LaporanPembelianRow {
    std::string ID, No, Tanggal, SupplierKode, SupplierNama, Status;
    double Subtotal = 0, Diskon = 0, PPN = 0, Total = 0;
    int64_t ItemCount = 0;
    KEL_FIELDS(LaporanPembelianRow, F("id", &LaporanPembelianRow::ID), F("no", &LaporanPembelianRow::No),
               F("tanggal", &LaporanPembelianRow::Tanggal), F("supplierKode", &LaporanPembelianRow::SupplierKode),
               F("supplierNama", &LaporanPembelianRow::SupplierNama), F("status", &LaporanPembelianRow::Status),
               F("subtotal", &LaporanPembelianRow::Subtotal), F("diskon", &LaporanPembelianRow::Diskon),
               F("ppn", &LaporanPembelianRow::PPN), F("total", &LaporanPembelianRow::Total),
               F("itemCount", &LaporanPembelianRow::ItemCount))
};
struct LaporanPembelian {
    std::string Dari, Sampai;
    int64_t TotalTrx = 0;
    double TotalSubtotal = 0, TotalDiskon = 0, TotalPPN = 0, TotalTotal = 0;
    std::vector<StatusTrx> PerStatus;
    std::vector<SupplierTrx> PerSupplier;
    std::vector<HarianTrx> Harian;
    std::vector<LaporanPembelianRow> Baris;
    KEL_FIELDS(LaporanPembelian, F("dari", &LaporanPembelian::Dari), F("sampai", &LaporanPembelian::Sampai),
               F("totalTrx", &LaporanPembelian::TotalTrx), F("totalSubtotal", &LaporanPembelian::TotalSubtotal),
               F("totalDiskon", &LaporanPembelian::TotalDiskon), F("totalPPN", &LaporanPembelian::TotalPPN),
               F("totalTotal", &LaporanPembelian::TotalTotal), FN("perStatus", &LaporanPembelian::PerStatus),
               FN("perSupplier", &LaporanPembelian::PerSupplier), FN("harian", &LaporanPembelian::Harian),
               FN("baris", &LaporanPembelian::Baris))
};

struct MutasiStokRow {
    std::string Kode, Nama, Satuan;
    double StokAwal = 0, Masuk = 0, Keluar = 0, StokAkhir = 0;
    KEL_FIELDS(MutasiStokRow, F("kode", &MutasiStokRow::Kode), F("nama", &MutasiStokRow::Nama),
               F("satuan", &MutasiStokRow::Satuan), F("stokAwal", &MutasiStokRow::StokAwal),
               F("masuk", &MutasiStokRow::Masuk), F("keluar", &MutasiStokRow::Keluar),
               F("stokAkhir", &MutasiStokRow::StokAkhir))
};
struct LaporanMutasiStok {
    std::string Dari, Sampai;
    int64_t TotalProduk = 0;
    double TotalMasuk = 0, TotalKeluar = 0;
    std::vector<MutasiStokRow> Baris;
    KEL_FIELDS(LaporanMutasiStok, F("dari", &LaporanMutasiStok::Dari), F("sampai", &LaporanMutasiStok::Sampai),
               F("totalProduk", &LaporanMutasiStok::TotalProduk), F("totalMasuk", &LaporanMutasiStok::TotalMasuk),
               F("totalKeluar", &LaporanMutasiStok::TotalKeluar), F("baris", &LaporanMutasiStok::Baris))
};

// A period the report screens may ask for: each bound empty or a calendar date YYYY-MM-DD, and
// `dari` not after `sampai`. The screens' operations refuse any other before a report is read, so
// a mistyped date is never answered with an empty report.
Result<void> periksaPeriode(const std::string& dari, const std::string& sampai);

Result<LaporanPenjualan> GetLaporanPenjualan(Store& s, const std::string& dari, const std::string& sampai);
// limit below 1 means 10.
Result<std::vector<ProdukTerlarisRow>> GetProdukTerlaris(Store& s, const std::string& dari, const std::string& sampai,
                                                         int limit);
Result<LabaRugi> GetLabaRugi(Store& s, const std::string& dari, const std::string& sampai);
// An empty category name means every category.
Result<LaporanStok> GetLaporanStok(Store& s, const std::string& kategori);
Result<LaporanPembelian> GetLaporanPembelian(Store& s, const std::string& dari, const std::string& sampai);
Result<LaporanMutasiStok> GetLaporanMutasiStok(Store& s, const std::string& dari, const std::string& sampai);

// The sales reports above answer from the sales summaries (schema/rekap.hpp, report/rekap_baca.hpp). These read the sales
// and their lines themselves; the reports fall back on them when a bound is not a calendar date.
Result<LaporanPenjualan> laporanPenjualanLangsung(Store& s, const std::string& dari, const std::string& sampai);
Result<std::vector<ProdukTerlarisRow>> produkTerlarisLangsung(Store& s, const std::string& dari, const std::string& sampai,
                                                             int limit);
Result<LabaRugi> labaRugiLangsung(Store& s, const std::string& dari, const std::string& sampai);
// The stock movement report answers from the ledger's summary (rekap_mutasi) when the period
// starts on a calendar date; this reads the ledger itself, for the other periods.
Result<LaporanMutasiStok> mutasiStokLangsung(Store& s, const std::string& dari, const std::string& sampai);

}  // namespace kel
