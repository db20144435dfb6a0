#pragma once
// Regions: a hierarchy of at most three levels that the shop defines itself, where customers are
// placed.
#include <cstdint>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

struct Wilayah {
    int64_t ID = 0;  // listing only; ignored when saving
    std::string Kode;
    std::string Nama;
    int Level = 0;          // 1, 2 or 3
    int64_t ParentID = 0;   // 0 for none
    std::string ParentNama;      // listing only
    int64_t JumlahPelanggan = 0;  // active customers placed directly here (listing only)
    KEL_FIELDS(Wilayah, F("id", &Wilayah::ID), F("kode", &Wilayah::Kode), F("nama", &Wilayah::Nama),
               F("level", &Wilayah::Level), F("parentId", &Wilayah::ParentID), F("parentNama", &Wilayah::ParentNama),
               F("jumlahPelanggan", &Wilayah::JumlahPelanggan))
};

// Every region by level, then parent name (none first), then name.
Result<std::vector<Wilayah>> ListWilayah(Store& s);
// Validates and upserts by code; an empty code is generated from the name. `baru`: the record comes
// from a form opened for a new region, which refuses a code in use and makes a generated code that
// another region has unique.
Result<void> SaveWilayah(Store& s, const Wilayah& w, bool baru = false);
// Deletes the region and (through the schema) everything below it; refused while customers are
// placed in it or in any region below it.
Result<void> DeleteWilayah(Store& s, const std::string& kode);

// Region code from a name: "WIL" and the name's ASCII letters and digits in upper case, 16
// characters at most; "WIL" and up to four digits of the clock when the name has none.
std::string buatKodeWilayah(const std::string& nama);

}  // namespace kel
