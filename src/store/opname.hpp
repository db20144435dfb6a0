#pragma once
// Stock counts: opening one snapshots the stock of every active product, staff enter what they
// counted, and approval applies each line's difference (not the counted figure) to the stock, so
// sales and receipts made in between stay counted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

struct OpnameRow {
    std::string ID;
    std::string No;
    std::string Waktu;
    std::string Tanggal;
    std::string Status;
    std::string Lokasi;
    std::string Catatan;
    int64_t ItemCount = 0;
    double TotalSelisih = 0;
    KEL_FIELDS(OpnameRow, F("id", &OpnameRow::ID), F("no", &OpnameRow::No), F("waktu", &OpnameRow::Waktu),
               F("tanggal", &OpnameRow::Tanggal), F("status", &OpnameRow::Status), F("lokasi", &OpnameRow::Lokasi),
               F("catatan", &OpnameRow::Catatan), F("itemCount", &OpnameRow::ItemCount),
               F("totalSelisih", &OpnameRow::TotalSelisih))
};

struct OpnameItem {
    int64_t ID = 0;
    std::string Kode;
    std::string Nama;
    std::string Satuan;
    double StokSistem = 0;
    double StokFisik = 0;
    double Selisih = 0;
    double SelisihNilai = 0;
    KEL_FIELDS(OpnameItem, F("id", &OpnameItem::ID), F("kode", &OpnameItem::Kode), F("nama", &OpnameItem::Nama),
               F("satuan", &OpnameItem::Satuan), F("stokSistem", &OpnameItem::StokSistem),
               F("stokFisik", &OpnameItem::StokFisik), F("selisih", &OpnameItem::Selisih),
               F("selisihNilai", &OpnameItem::SelisihNilai))
};

// The count's own fields at the top level, then its lines by name (null when it has none).
struct OpnameDetail : OpnameRow {
    std::vector<OpnameItem> Items;
    KEL_FIELDS_AFTER(OpnameDetail, OpnameRow, FN("items", &OpnameDetail::Items))
};

// The 200 newest counts with their line count and summed quantity difference.
Result<std::vector<OpnameRow>> ListOpname(Store& s);
// nullopt when no count has the id.
Result<std::optional<OpnameDetail>> GetOpnameDetail(Store& s, const std::string& id);
// Opens a count (status BERJALAN) with a snapshot of every active product; answers its number.
Result<std::string> CreateOpname(Store& s, const std::string& lokasi, const std::string& catatan);
// Records the counted quantity of one line (0 to 1 000 000); none marks the line not counted, so it
// keeps the snapshot's stock. Lines of an approved count stay as they were applied.
Result<void> UpdateOpnameItem(Store& s, int64_t itemId, std::optional<double> stokFisik);
// Applies every non-zero difference to stock and closes the count; a second approval does nothing.
Result<void> FinalizeOpname(Store& s, const std::string& id);

}  // namespace kel
