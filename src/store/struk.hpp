#pragma once
// What a printed receipt needs of a stored sale: the sale as it was stored (lines in the order they
// were rung up), the points redeemed in it, and the shop's name, address and tax number.
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"
#include "store/penjualan.hpp"

namespace kel {

struct StrukPenjualan {
    std::string ID;
    std::string Waktu;  // YYYY-MM-DD HH:MM:SS
    std::string Kasir;
    std::string Shift;
    std::string Metode;
    std::string CaraBayar;   // TUNAI or KREDIT
    std::string JatuhTempo;  // YYYY-MM-DD, empty for a cash sale
    std::vector<CartItem> Items;
    double Subtotal = 0;
    double Diskon = 0;
    double PPN = 0;
    double Total = 0;
    double PoinKeluar = 0;
    double Bayar = 0;
    double Kembali = 0;
    double Sisa = 0;  // what a credit sale still owes now
    std::string NamaToko;
    std::string Alamat;
    std::string NPWP;
    KEL_FIELDS(StrukPenjualan, F("id", &StrukPenjualan::ID), F("waktu", &StrukPenjualan::Waktu),
               F("kasir", &StrukPenjualan::Kasir), F("shift", &StrukPenjualan::Shift),
               F("metode", &StrukPenjualan::Metode), F("caraBayar", &StrukPenjualan::CaraBayar),
               F("jatuhTempo", &StrukPenjualan::JatuhTempo), F("items", &StrukPenjualan::Items),
               F("subtotal", &StrukPenjualan::Subtotal), F("diskon", &StrukPenjualan::Diskon),
               F("ppn", &StrukPenjualan::PPN), F("total", &StrukPenjualan::Total),
               F("poinKeluar", &StrukPenjualan::PoinKeluar), F("bayar", &StrukPenjualan::Bayar),
               F("kembali", &StrukPenjualan::Kembali), F("sisa", &StrukPenjualan::Sisa),
               F("namaToko", &StrukPenjualan::NamaToko), F("alamat", &StrukPenjualan::Alamat),
               F("npwp", &StrukPenjualan::NPWP))
};

// The receipt of sale `id`, or nothing when there is no such sale.
Result<std::optional<StrukPenjualan>> BacaStruk(Store& s, const std::string& id);

}  // namespace kel
