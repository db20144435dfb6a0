#pragma once
// The stock ledger as the page reads it: one row per stock change written by a sale, a received
// purchase, a finished stock count or a return (the change itself is applyStockChange in stok.hpp).
#include <cstdint>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

struct MutasiRow {
    int64_t ID = 0;
    std::string Waktu;    // RFC 3339, local offset
    std::string Tanggal;  // RFC 3339 of the date at local midnight
    std::string Kode;
    double Delta = 0;
    double Saldo = 0;
    std::string RefType;
    std::string RefID;
    std::string Catatan;
    KEL_FIELDS(MutasiRow, F("id", &MutasiRow::ID), F("waktu", &MutasiRow::Waktu), F("tanggal", &MutasiRow::Tanggal),
               F("kode", &MutasiRow::Kode), F("delta", &MutasiRow::Delta), F("saldo", &MutasiRow::Saldo),
               F("refType", &MutasiRow::RefType), F("refId", &MutasiRow::RefID), F("catatan", &MutasiRow::Catatan))
};

// Newest first. Each of kode, dari and sampai (YYYY-MM-DD, both inclusive) filters only when not
// empty; a limit below 1 means 200.
Result<std::vector<MutasiRow>> ListMutasi(Store& s, const std::string& kode, const std::string& dari,
                                          const std::string& sampai, int limit);
Result<std::vector<MutasiRow>> ListMutasiByKode(Store& s, const std::string& kode, int limit);

}  // namespace kel
