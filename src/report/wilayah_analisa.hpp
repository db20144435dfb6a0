#pragma once
// Sales, cost and margin per region at one level of the region tree: each customer's completed
// sales roll up from the customer's own region to its ancestor at the chosen level; customers
// without a region share one extra row. Sales without a customer are not counted here.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "schema/store.hpp"

namespace kel {

struct WilayahStat {
    int64_t WilayahID = 0;
    std::string Kode, Nama;
    int Level = 0;
    std::string Induk;
    int64_t Trx = 0;
    double Omzet = 0, HPP = 0, Margin = 0, MarginPct = 0, RataTransaksi = 0;
    int64_t JumlahPelanggan = 0;
    KEL_FIELDS(WilayahStat, F("wilayahId", &WilayahStat::WilayahID), F("kode", &WilayahStat::Kode),
               F("nama", &WilayahStat::Nama), F("level", &WilayahStat::Level), F("induk", &WilayahStat::Induk),
               F("trx", &WilayahStat::Trx), F("omzet", &WilayahStat::Omzet), F("hpp", &WilayahStat::HPP),
               F("margin", &WilayahStat::Margin), F("marginPct", &WilayahStat::MarginPct),
               F("rataTransaksi", &WilayahStat::RataTransaksi), F("jumlahPelanggan", &WilayahStat::JumlahPelanggan))
};

struct AnalisaWilayah {
    std::string Dari, Sampai;
    int Level = 2;
    std::string LevelNama;
    int64_t TotalTrx = 0;
    double TotalOmzet = 0, TotalHPP = 0, TotalMargin = 0, MarginPct = 0;
    std::vector<WilayahStat> Baris;
    std::optional<WilayahStat> TanpaWilayah;
    KEL_FIELDS(AnalisaWilayah, F("dari", &AnalisaWilayah::Dari), F("sampai", &AnalisaWilayah::Sampai),
               F("level", &AnalisaWilayah::Level), F("levelNama", &AnalisaWilayah::LevelNama),
               F("totalTrx", &AnalisaWilayah::TotalTrx), F("totalOmzet", &AnalisaWilayah::TotalOmzet),
               F("totalHPP", &AnalisaWilayah::TotalHPP), F("totalMargin", &AnalisaWilayah::TotalMargin),
               F("marginPct", &AnalisaWilayah::MarginPct), F("baris", &AnalisaWilayah::Baris),
               F("tanpaWilayah", &AnalisaWilayah::TanpaWilayah))
};

// One region of the tree as the analysis sees it (no parent = 0).
struct WilayahNode {
    int64_t ID = 0;
    std::string Kode, Nama;
    int Level = 0;
    int64_t ParentID = 0;
    KEL_FIELDS(WilayahNode, F("id", &WilayahNode::ID), F("kode", &WilayahNode::Kode), F("nama", &WilayahNode::Nama),
               F("level", &WilayahNode::Level), F("parentId", &WilayahNode::ParentID))
};
using PetaWilayah = std::map<int64_t, WilayahNode>;

// Figures gathered into one result row.
struct BucketWilayah {
    int64_t Trx = 0;
    int64_t Pelanggan = 0;
    double Omzet = 0, HPP = 0;
};

Result<PetaWilayah> muatPetaWilayah(Store& s);
WilayahStat statDari(const PetaWilayah* peta, const BucketWilayah& b, const WilayahNode& w);

// Level 1, 2 or 3 (anything else means 2); dates YYYY-MM-DD or empty, both inclusive.
Result<AnalisaWilayah> GetAnalisaWilayah(Store& s, int level, const std::string& dari, const std::string& sampai);
// The same read from the sales and their lines themselves instead of the summaries (used when a
// bound is not a calendar date).
Result<AnalisaWilayah> analisaWilayahLangsung(Store& s, int level, const std::string& dari, const std::string& sampai);

}  // namespace kel
