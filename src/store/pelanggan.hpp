#pragma once
// Customers (with their level and region), suppliers and the staff's user accounts.
#include <cstdint>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"
#include "schema/store.hpp"

namespace kel {

struct Pelanggan {
    int64_t ID = 0;
    std::string Kode;
    std::string Nama;
    std::string Telep;
    std::string Alamat;
    int64_t Poin = 0;
    std::string LevelKode;
    std::string LevelNama;       // listing only
    double DiskonPersen = 0;     // listing only
    double PoinMultiplier = 0;   // listing only
    std::string HargaLevelKode;  // listing only
    std::string WilayahKode;
    std::string WilayahNama;     // listing only
    std::string WilayahLabel;    // parent region's name (listing only)
    int Aktif = 0;
    KEL_FIELDS(Pelanggan, F("id", &Pelanggan::ID), F("kode", &Pelanggan::Kode), F("nama", &Pelanggan::Nama),
               F("telepon", &Pelanggan::Telep), F("alamat", &Pelanggan::Alamat), F("poin", &Pelanggan::Poin),
               F("levelKode", &Pelanggan::LevelKode), F("levelNama", &Pelanggan::LevelNama),
               F("diskonPersen", &Pelanggan::DiskonPersen), F("poinMultiplier", &Pelanggan::PoinMultiplier),
               F("hargaLevelKode", &Pelanggan::HargaLevelKode), F("wilayahKode", &Pelanggan::WilayahKode),
               F("wilayahNama", &Pelanggan::WilayahNama), F("wilayahLabel", &Pelanggan::WilayahLabel),
               F("aktif", &Pelanggan::Aktif))
};

struct SupplierRow {
    int64_t ID = 0;
    std::string Kode;
    std::string Nama;
    std::string Telep;
    std::string Alamat;
    KEL_FIELDS(SupplierRow, F("id", &SupplierRow::ID), F("kode", &SupplierRow::Kode), F("nama", &SupplierRow::Nama),
               F("telepon", &SupplierRow::Telep), F("alamat", &SupplierRow::Alamat))
};

struct UserRow {
    int64_t ID = 0;
    std::string Username;
    std::string Nama;
    std::string Pin;  // the mask when a PIN is set, empty when none; never the PIN or its hash
    std::string Role;
    int Aktif = 0;
    KEL_FIELDS(UserRow, F("id", &UserRow::ID), F("username", &UserRow::Username), F("nama", &UserRow::Nama),
               F("pin", &UserRow::Pin), F("role", &UserRow::Role), F("aktif", &UserRow::Aktif))
};

// What the users listing shows for a set PIN, and what, sent back, leaves the PIN unchanged.
inline constexpr const char* kPinMask = "\u2022\u2022\u2022\u2022\u2022\u2022";
// A PIN is 4 to 6 digits.
inline constexpr size_t kPinMin = 4;
inline constexpr size_t kPinMaks = 6;
bool pinSah(const std::string& pin);

// Every customer, active ones first, each group by name, with level and region values.
Result<std::vector<Pelanggan>> ListPelanggan(Store& s);
// The save operations upsert by code (username); `baru`: the record comes from a form opened for a
// new one, which refuses a code in use instead of replacing that record.
Result<void> SavePelanggan(Store& s, const Pelanggan& p, bool baru = false);
Result<void> DeletePelanggan(Store& s, const std::string& kode);
Result<void> RestorePelanggan(Store& s, const std::string& kode);

Result<std::vector<SupplierRow>> ListSupplier(Store& s);
Result<void> SaveSupplier(Store& s, const SupplierRow& r, bool baru = false);
Result<void> DeleteSupplier(Store& s, const std::string& kode);

Result<std::vector<UserRow>> ListUsers(Store& s);
// A new PIN must be 4 to 6 digits.
Result<void> SaveUser(Store& s, const UserRow& u, bool baru = false);
Result<void> DeleteUser(Store& s, const std::string& username);

}  // namespace kel
