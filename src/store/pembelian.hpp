#pragma once
// Purchases from suppliers: created as DRAFT with their lines, received into stock (purchase
// price and unit of each line taken over by the product), and for credit purchases paid off in
// instalments until nothing remains.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"
#include "store/penjualan.hpp"

namespace kel {

struct PurchaseItem {
    std::string Kode;
    std::string Nama;
    std::string Satuan;
    double Harga = 0;
    double Qty = 0;
    KEL_FIELDS(PurchaseItem, F("kode", &PurchaseItem::Kode), F("nama", &PurchaseItem::Nama),
               F("satuan", &PurchaseItem::Satuan), F("harga", &PurchaseItem::Harga), F("qty", &PurchaseItem::Qty))
};

struct PembayaranHutang {
    int64_t ID = 0;
    std::string Waktu;
    std::string Tanggal;
    double Jumlah = 0;
    std::string Metode;
    std::string Catatan;
    KEL_FIELDS(PembayaranHutang, F("id", &PembayaranHutang::ID), F("waktu", &PembayaranHutang::Waktu),
               F("tanggal", &PembayaranHutang::Tanggal), F("jumlah", &PembayaranHutang::Jumlah),
               F("metode", &PembayaranHutang::Metode), F("catatan", &PembayaranHutang::Catatan))
};

struct PembelianRow {
    std::string ID;
    std::string No;
    std::string Waktu;
    std::string Tanggal;
    std::string SupplierNama;
    std::string Status;
    double Subtotal = 0;
    double Diskon = 0;
    double PPN = 0;
    double Total = 0;
    std::string Catatan;
    int64_t ItemCount = 0;
    std::string CaraBayar;
    std::string JatuhTempo;
    double Dibayar = 0;
    double Sisa = 0;
    KEL_FIELDS(PembelianRow, F("id", &PembelianRow::ID), F("no", &PembelianRow::No), F("waktu", &PembelianRow::Waktu),
               F("tanggal", &PembelianRow::Tanggal), F("supplierNama", &PembelianRow::SupplierNama),
               F("status", &PembelianRow::Status), F("subtotal", &PembelianRow::Subtotal),
               F("diskon", &PembelianRow::Diskon), F("ppn", &PembelianRow::PPN), F("total", &PembelianRow::Total),
               F("catatan", &PembelianRow::Catatan), F("itemCount", &PembelianRow::ItemCount),
               F("caraBayar", &PembelianRow::CaraBayar, kCaraBayar), F("jatuhTempo", &PembelianRow::JatuhTempo),
               F("dibayar", &PembelianRow::Dibayar), F("sisa", &PembelianRow::Sisa))
};

// The purchase's own fields at the top level, then its lines and its instalments (oldest first;
// an empty list, never null).
struct PembelianDetail : PembelianRow {
    std::vector<PurchaseItem> Items;
    std::vector<PembayaranHutang> Riwayat;
    KEL_FIELDS_AFTER(PembelianDetail, PembelianRow, F("items", &PembelianDetail::Items),
                     F("riwayat", &PembelianDetail::Riwayat))
};

// Purchases of one day ("YYYY-MM-DD"), or all when empty; newest first, at most 500.
Result<std::vector<PembelianRow>> ListPembelian(Store& s, const std::string& tanggal);
// nullopt when no purchase has the id.
Result<std::optional<PembelianDetail>> GetPembelianDetail(Store& s, const std::string& id);
// The supplier's name for a code; the code itself when there is no such supplier (or no name).
std::string supplierNamaForKode(Store& s, const std::string& supplierKode);
// Creates a DRAFT purchase and answers its number. The purchase records the id of the supplier
// with `supplierKode` (NULL when there is none) and `supplierNama` as its supplier name.
Result<std::string> CreatePurchase(Store& s, const std::string& supplierKode, const std::string& supplierNama,
                                   const std::vector<PurchaseItem>& items, const std::string& catatan,
                                   const std::string& caraBayar, const std::string& jatuhTempo);
// Moves the goods into stock; receiving a purchase twice changes nothing the second time.
Result<void> ReceivePurchase(Store& s, const std::string& id);
// Books one instalment on a received credit purchase; answers what remains to be paid.
Result<double> BayarHutang(Store& s, const std::string& id, double jumlah, const std::string& metode,
                           const std::string& catatan);

}  // namespace kel
