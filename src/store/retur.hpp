#pragma once
// Returns: goods a customer brings back (PENJUALAN, stock goes up) and goods sent back to a
// supplier (PEMBELIAN, stock goes down). A return is a stock document only: the sale or purchase
// it refers to, money, receivables, payables and points are left as they are.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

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
               F("tanggal", &ReturRow::Tanggal), F("tipe", &ReturRow::Tipe), F("refId", &ReturRow::RefID),
               F("kasir", &ReturRow::Kasir), F("total", &ReturRow::Total), F("alasan", &ReturRow::Alasan),
               F("itemCount", &ReturRow::Items))
};

// The return's own fields at the top level, then its lines by name (null when it has none).
struct ReturDetail : ReturRow {
    std::vector<ReturItem> ItemsList;
    KEL_FIELDS_AFTER(ReturDetail, ReturRow, FN("items", &ReturDetail::ItemsList))
};

// Returns of one type, of one day ("YYYY-MM-DD") or all days when empty; newest first, at most 500.
Result<std::vector<ReturRow>> ListRetur(Store& s, const std::string& tipe, const std::string& tanggal);
// nullopt when no return has the id.
Result<std::optional<ReturDetail>> GetReturDetail(Store& s, const std::string& id);
// Records a return with its lines and stock changes; answers its number. Line totals and the
// return's total are computed here from quantity and price.
Result<std::string> CreateRetur(Store& s, const std::string& tipe, const std::string& refId, const std::string& kasir,
                                const std::string& alasan, const std::vector<ReturItem>& items);
Result<std::string> CreateReturPenjualan(Store& s, const std::string& refId, const std::string& kasir,
                                         const std::string& alasan, const std::vector<ReturItem>& items);
Result<std::string> CreateReturPembelian(Store& s, const std::string& refId, const std::string& kasir,
                                         const std::string& alasan, const std::vector<ReturItem>& items);

}  // namespace kel
