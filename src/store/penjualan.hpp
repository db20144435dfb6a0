#pragma once
// Sales: checkout of a priced cart into a numbered sale (with its lines, purchase prices, down
// payment, stock changes, points and sync-outbox row, all in one transaction), held carts shared by
// every till, the sales history and instalments on credit sales.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"
#include "store/pricing_rule.hpp"

namespace kel {

// The answer of a checkout whose outcome could not be learnt (the database's answer to the sale
// never came and the sale's request key could not be looked up either): the page then asks again
// by the key (HasilPembayaran) before the cart may change.
inline constexpr const char* kHasilBelumPasti = "Hasil pembayaran belum pasti — sedang diperiksa";

// How a sale or a purchase is settled: at once, or on credit and paid off in instalments.
inline constexpr std::string_view kCaraBayarNilai[] = {"TUNAI", "KREDIT"};
inline constexpr TextSet kCaraBayar{"CaraBayar", kCaraBayarNilai};
// How the cashier takes a sale's payment.
inline constexpr std::string_view kMetodeBayarNilai[] = {"TUNAI", "QRIS", "DEBIT"};
inline constexpr TextSet kMetodeBayar{"MetodeBayar", kMetodeBayarNilai};
// How an instalment of a credit sale or purchase is paid.
inline constexpr std::string_view kMetodeCicilanNilai[] = {"TUNAI", "TRANSFER", "GIRO"};
inline constexpr TextSet kMetodeCicilan{"MetodeCicilan", kMetodeCicilanNilai};

struct CartItem {
    std::string Kode;
    std::string Nama;
    double Harga = 0;
    int64_t Qty = 0;
    std::string Satuan;
    double Disc = 0;
    double Total = 0;
    KEL_FIELDS(CartItem, F("kode", &CartItem::Kode), F("nama", &CartItem::Nama), F("harga", &CartItem::Harga),
               F("qty", &CartItem::Qty), F("satuan", &CartItem::Satuan), F("disc", &CartItem::Disc),
               F("total", &CartItem::Total))
};

// A cart from the page, a held cart, or a completed sale. The page's amounts are its preview: the
// checkout works the sale out again from the shop's data, refuses it when they differ, and a
// completed sale carries the checkout's own figures.
struct Transaction {
    std::string ID;
    std::string No;
    std::string Waktu;    // YYYY-MM-DD HH:MM:SS
    std::string Tanggal;  // YYYY-MM-DD
    std::string Kasir;
    std::string Shift;
    std::string PelangganNama;
    std::optional<int64_t> PelangganID;  // absent or not positive: walk-in customer
    double PelangganDisk = 0;
    double PoinMasuk = 0;
    double PoinKeluar = 0;
    std::vector<CartItem> Items;
    double Subtotal = 0;
    double Diskon = 0;
    double PPN = 0;
    double TotalAkhir = 0;
    std::string Metode;
    double Bayar = 0;  // cash: amount tendered; credit: down payment
    double Kembali = 0;
    std::string CaraBayar;   // TUNAI or KREDIT
    std::string JatuhTempo;  // YYYY-MM-DD for a credit sale
    // The price level the cart is priced at; empty: each product's own sale price.
    std::string LevelHarga;
    // A random text the page makes once per payment confirmation and sends again when it retries
    // that confirmation: a checkout whose key is already stored answers that sale instead of
    // booking a second one.
    std::optional<std::string> KunciPermintaan;
    KEL_FIELDS(Transaction, F("id", &Transaction::ID), F("no", &Transaction::No), F("waktu", &Transaction::Waktu),
               F("tanggal", &Transaction::Tanggal), F("kasir", &Transaction::Kasir), F("shift", &Transaction::Shift),
               F("pelangganNama", &Transaction::PelangganNama), FO("pelangganId", &Transaction::PelangganID),
               F("pelangganDiskon", &Transaction::PelangganDisk), F("poinMasuk", &Transaction::PoinMasuk),
               F("poinKeluar", &Transaction::PoinKeluar), F("items", &Transaction::Items),
               F("subtotal", &Transaction::Subtotal), F("diskon", &Transaction::Diskon), F("ppn", &Transaction::PPN),
               F("totalAkhir", &Transaction::TotalAkhir), F("metode", &Transaction::Metode),
               F("bayar", &Transaction::Bayar), F("kembali", &Transaction::Kembali),
               F("caraBayar", &Transaction::CaraBayar, kCaraBayar), F("jatuhTempo", &Transaction::JatuhTempo),
               F("levelHarga", &Transaction::LevelHarga), FO("kunciPermintaan", &Transaction::KunciPermintaan))
};

struct SaleRow {
    std::string ID;
    std::string No;
    std::string Waktu;  // RFC 3339, local offset
    std::string Kasir;
    std::string Shift;
    std::string Metode;
    double Total = 0;
    double Bayar = 0;
    double Kembali = 0;
    std::string Status;
    int64_t ItemCount = 0;
    int64_t Qty = 0;
    std::string PelangganNama;
    std::string CaraBayar;
    std::string JatuhTempo;  // YYYY-MM-DD or empty
    double Dibayar = 0;
    double Sisa = 0;  // outstanding, never below 0
    KEL_FIELDS(SaleRow, F("id", &SaleRow::ID), F("no", &SaleRow::No), F("waktu", &SaleRow::Waktu),
               F("kasir", &SaleRow::Kasir), F("shift", &SaleRow::Shift), F("metode", &SaleRow::Metode, kMetodeBayar),
               F("total", &SaleRow::Total), F("bayar", &SaleRow::Bayar), F("kembali", &SaleRow::Kembali),
               F("status", &SaleRow::Status), F("itemCount", &SaleRow::ItemCount), F("qty", &SaleRow::Qty),
               F("pelangganNama", &SaleRow::PelangganNama), F("caraBayar", &SaleRow::CaraBayar, kCaraBayar),
               F("jatuhTempo", &SaleRow::JatuhTempo), F("dibayar", &SaleRow::Dibayar), F("sisa", &SaleRow::Sisa))
};

struct SaleItem {
    std::string Kode;
    std::string Nama;
    std::string Satuan;
    double Harga = 0;
    double Qty = 0;
    double Disc = 0;
    double Total = 0;
    KEL_FIELDS(SaleItem, F("kode", &SaleItem::Kode), F("nama", &SaleItem::Nama), F("satuan", &SaleItem::Satuan),
               F("harga", &SaleItem::Harga), F("qty", &SaleItem::Qty), F("disc", &SaleItem::Disc),
               F("total", &SaleItem::Total))
};

struct PembayaranPiutang {
    int64_t ID = 0;
    std::string Waktu;    // RFC 3339
    std::string Tanggal;  // RFC 3339 of the date at midnight
    double Jumlah = 0;
    std::string Metode;
    std::string Catatan;
    KEL_FIELDS(PembayaranPiutang, F("id", &PembayaranPiutang::ID), F("waktu", &PembayaranPiutang::Waktu),
               F("tanggal", &PembayaranPiutang::Tanggal), F("jumlah", &PembayaranPiutang::Jumlah),
               F("metode", &PembayaranPiutang::Metode), F("catatan", &PembayaranPiutang::Catatan))
};

struct SaleDetail {
    std::string ID;
    std::string No;
    std::string Waktu;
    std::string Tanggal;
    std::string Kasir;
    std::string Shift;
    std::string Metode;
    double Total = 0;
    double Bayar = 0;
    double Kembali = 0;
    std::string Status;
    double Subtotal = 0;
    double Diskon = 0;
    double PPN = 0;
    std::string Pelanggan;
    std::vector<SaleItem> Items;  // by name; null in JSON when the sale has no lines
    std::string CaraBayar;
    std::string JatuhTempo;
    double Dibayar = 0;
    double Sisa = 0;
    std::vector<PembayaranPiutang> Riwayat;  // by time; [] when there are none
    KEL_FIELDS(SaleDetail, F("id", &SaleDetail::ID), F("no", &SaleDetail::No), F("waktu", &SaleDetail::Waktu),
               F("tanggal", &SaleDetail::Tanggal), F("kasir", &SaleDetail::Kasir), F("shift", &SaleDetail::Shift),
               F("metode", &SaleDetail::Metode, kMetodeBayar), F("total", &SaleDetail::Total),
               F("bayar", &SaleDetail::Bayar),
               F("kembali", &SaleDetail::Kembali), F("status", &SaleDetail::Status),
               F("subtotal", &SaleDetail::Subtotal), F("diskon", &SaleDetail::Diskon), F("ppn", &SaleDetail::PPN),
               F("pelangganNama", &SaleDetail::Pelanggan), FN("items", &SaleDetail::Items),
               F("caraBayar", &SaleDetail::CaraBayar, kCaraBayar), F("jatuhTempo", &SaleDetail::JatuhTempo),
               F("dibayar", &SaleDetail::Dibayar), F("sisa", &SaleDetail::Sisa), F("riwayat", &SaleDetail::Riwayat))
};

// Checkout. The cart is checked first (lines and quantities within the cart's limits, amounts that
// are numbers; see periksa.hpp). Then, in the sale's transaction, the sale is worked out from the
// shop's own data by the pricing rule (pricing_rule.hpp): each line's price at the cart's price
// level, promotions, the customer level's discount, PPN at the stored rate, points earned and
// redeemed. Every figure the page sent must be that one to the rupiah (and every code a product's),
// or the sale is refused with a message naming the difference. Points redeemed (PoinKeluar) pay
// Rp 100 each, never more than the customer holds: cash and the down payment are checked against
// what they leave to pay; change of more than Rp 1.000.000 that is also more than that is refused,
// and so is a credit sale due before its own date.
//
// On success `t` is the completed sale with the checkout's figures (ID, No, Waktu, Tanggal,
// Kembali, CaraBayar set, PelangganNama possibly filled in). On failure nothing is stored. A cart
// with a request key already stored is answered with that sale as stored; when the connection is
// lost so that the commit's outcome is unknown, the key is looked up on a fresh connection before
// answering, and kHasilBelumPasti is the answer when that fails too. The sale, its lines, the down
// payment, every stock change and ledger row, the points and the sale's sync-outbox row are one
// transaction; a deadlock, a lock-wait time-out or a number taken by another till at the same
// moment runs the whole sale again.
Result<void> PayAndPrint(Store& s, Transaction& t);
// What became of the checkout of a request key: its sale as stored, or nothing when no sale carries
// the key. A checkout of the key that is committing meanwhile is waited for.
Result<std::optional<Transaction>> HasilPembayaran(Store& s, const std::string& kunci);

// Held carts. Hold numbers are HOLD-NNN (at least three digits): the greatest number in use + 1,
// so a number freed at the top is handed out again.
Result<std::string> HoldTransaction(Store& s, const Transaction& t);
Result<std::vector<Transaction>> HeldTransactions(Store& s);
// The cart, or nothing when that number is no longer parked (another till took it).
Result<std::optional<Transaction>> ResumeTransaction(Store& s, const std::string& id);

// Sales history: a date's sales (all dates when empty, at most 500) and the newest `count`
// (8 when 0 or below), newest first.
Result<std::vector<SaleRow>> ListPenjualan(Store& s, const std::string& tanggal);
Result<std::vector<SaleRow>> RecentSales(Store& s, int count);
Result<std::optional<SaleDetail>> GetSaleDetail(Store& s, const std::string& id);
// An instalment on a credit sale; answers what is still outstanding afterwards.
Result<double> BayarPiutang(Store& s, const std::string& id, double jumlah, const std::string& metode,
                            const std::string& catatan);

// Next running numbers: "TRX-" + date + "-" + (greatest sequence + 1, at least four digits) and
// "HOLD-" + (greatest sequence + 1, at least three digits). Sequences compare as numbers.
std::string formatSaleNo(const std::string& yyyymmdd, int64_t seq);
// The greatest running number among the stored sales (0 when there is none).
Result<int64_t> nomorUrutPenjualanTerakhir(Store& s);
std::string formatHoldNo(int64_t seq);

}  // namespace kel
