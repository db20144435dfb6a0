#pragma once
// Returns: goods a customer brings back (PENJUALAN, stock goes up) and goods sent back to a
// supplier (PEMBELIAN, stock goes down). A return names the stored sale or received purchase it
// undoes; each of its lines is a product of that document, at most what the document holds less
// what earlier returns of it took, valued at the document's price. A return is a stock document
// only: the sale or purchase it refers to, money, receivables, payables and points are left as they
// are.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

// What a return gives back: goods a customer brings back from a sale, or goods sent back to the
// supplier of a purchase.
inline constexpr std::string_view kTipeReturNilai[] = {"PENJUALAN", "PEMBELIAN"};
inline constexpr TextSet kTipeRetur{"TipeRetur", kTipeReturNilai};

struct ReturItem {
    std::string Kode;
    std::string Nama;
    double Qty = 0;
    double Harga = 0;
    double Total = 0;
    KEL_FIELDS(ReturItem, F("kode", &ReturItem::Kode), F("nama", &ReturItem::Nama), F("qty", &ReturItem::Qty),
               F("harga", &ReturItem::Harga), F("total", &ReturItem::Total))
};

struct ReturRow {
    std::string ID;
    std::string No;
    std::string Waktu;
    std::string Tanggal;
    std::string Tipe;
    std::string RefID;
    std::string Kasir;
    double Total = 0;
    std::string Alasan;
    int64_t Items = 0;
    KEL_FIELDS(ReturRow, F("id", &ReturRow::ID), F("no", &ReturRow::No), F("waktu", &ReturRow::Waktu),
               F("tanggal", &ReturRow::Tanggal), F("tipe", &ReturRow::Tipe, kTipeRetur), F("refId", &ReturRow::RefID),
               F("kasir", &ReturRow::Kasir), F("total", &ReturRow::Total), F("alasan", &ReturRow::Alasan),
               F("itemCount", &ReturRow::Items))
};

// The return's own fields at the top level, then its lines by name (null when it has none).
struct ReturDetail : ReturRow {
    std::vector<ReturItem> ItemsList;
    KEL_FIELDS_AFTER(ReturDetail, ReturRow, FN("items", &ReturDetail::ItemsList))
};

// A product of the document a return names, and how much of it may still come back. Lines of one
// product on the document count together.
struct ReturSisa {
    std::string Kode;
    std::string Nama;
    double Harga = 0;    // the value of one unit as the document priced it
    double Qty = 0;      // on the document
    double Diretur = 0;  // taken back by earlier returns of the document
    double Sisa = 0;     // what may still come back: Qty - Diretur, never below 0
    KEL_FIELDS(ReturSisa, F("kode", &ReturSisa::Kode), F("nama", &ReturSisa::Nama), F("harga", &ReturSisa::Harga),
               F("qty", &ReturSisa::Qty), F("diretur", &ReturSisa::Diretur), F("sisa", &ReturSisa::Sisa))
};

// Returns of one type, of one day ("YYYY-MM-DD") or all days when empty; newest first, at most 500.
Result<std::vector<ReturRow>> ListRetur(Store& s, const std::string& tipe, const std::string& tanggal);
// nullopt when no return has the id.
Result<std::optional<ReturDetail>> GetReturDetail(Store& s, const std::string& id);
// The products of the sale (PENJUALAN) or received purchase (PEMBELIAN) `refId` names, by their
// first line on it, with what may still come back; the document's refusal when it names none.
Result<std::vector<ReturSisa>> ListReturSisa(Store& s, const std::string& tipe, const std::string& refId);
// Records a return with its lines and stock changes; answers its number. Of each line only the code
// and the quantity count: the name and the price are the document's, and the totals are computed
// here. A purchase return never takes a product's stock below 0.
Result<std::string> CreateRetur(Store& s, const std::string& tipe, const std::string& refId, const std::string& kasir,
                                const std::string& alasan, const std::vector<ReturItem>& items);
Result<std::string> CreateReturPenjualan(Store& s, const std::string& refId, const std::string& kasir,
                                         const std::string& alasan, const std::vector<ReturItem>& items);
Result<std::string> CreateReturPembelian(Store& s, const std::string& refId, const std::string& kasir,
                                         const std::string& alasan, const std::vector<ReturItem>& items);

}  // namespace kel
