// The page's TypeScript types, read off the records and the operation table: they must say what
// the JSON mapping actually sends.
#include <gtest/gtest.h>

#include "app/operations.hpp"
#include "common/tstype.hpp"

namespace kel {
namespace {

// The records' JSON mapping lives in kel; records declared here find it through these names.
using kel::from_json;
using kel::to_json;

struct Baris {
    std::string Teks;
    std::optional<double> Num;
    KEL_FIELDS(Baris, F("teks", &Baris::Teks), FO("num", &Baris::Num))
};

struct Simpul {
    std::string Nama;
    std::vector<Simpul> Anak;
    KEL_FIELDS(Simpul, F("nama", &Simpul::Nama), F("anak", &Simpul::Anak))
};

struct Contoh {
    std::string Kode;
    int64_t Jumlah = 0;
    double Harga = 0;
    bool Aktif = false;
    std::optional<int> Level;
    std::optional<std::string> Catatan;
    std::vector<Baris> Isi;
    std::vector<Baris> Total;
    std::vector<std::optional<double>> Nilai;
    std::pair<int, std::string> Pasangan;
    json Bebas;
    Simpul Akar;
    std::string Tanda;
    KEL_FIELDS(Contoh, F("kode", &Contoh::Kode), F("jumlah", &Contoh::Jumlah), F("harga", &Contoh::Harga),
               F("aktif", &Contoh::Aktif), F("level", &Contoh::Level), FO("catatan", &Contoh::Catatan),
               F("isi", &Contoh::Isi), FN("total", &Contoh::Total), F("nilai", &Contoh::Nilai),
               F("pasangan", &Contoh::Pasangan), F("bebas", &Contoh::Bebas), F("akar", &Contoh::Akar),
               F("tanda-hubung", &Contoh::Tanda))
};

TEST(TypeScript, EveryMemberKindHasItsType) {
    TsTypes t;
    EXPECT_EQ(t.type<Contoh>(), "Contoh");
    EXPECT_EQ(t.type<std::vector<Contoh>>(), "Contoh[]");
    EXPECT_EQ(t.type<std::optional<Contoh>>(), "Contoh | null");
    EXPECT_EQ((t.type<std::pair<Baris, std::string>>()), "[Baris, string]");
    EXPECT_TRUE(t.errors().empty());
    EXPECT_EQ(t.interfaces(), R"(export interface Baris {
  teks: string;
  num?: number;
}

export interface Contoh {
  kode: string;
  jumlah: number;
  harga: number;
  aktif: boolean;
  level: number | null;
  catatan?: string;
  isi: Baris[];
  total: Baris[] | null;
  nilai: (number | null)[];
  pasangan: [number, string];
  bebas: unknown;
  akar: Simpul;
  "tanda-hubung": string;
}

export interface Simpul {
  nama: string;
  anak: Simpul[];
}
)");
}

// What the types promise is what travels: an absent FO member leaves its key out, an absent
// optional is null, an empty FN list is null and an empty list is [].
TEST(TypeScript, TheJsonKeepsWhatTheTypesSay) {
    Contoh empty;
    EXPECT_EQ(toJSON(empty).dump(),
              R"({"kode":"","jumlah":0,"harga":0.0,"aktif":false,"level":null,"isi":[],"total":null,"nilai":[],)"
              R"("pasangan":[0,""],"bebas":null,"akar":{"nama":"","anak":[]},"tanda-hubung":""})");

    Contoh full;
    full.Level = 2;
    full.Catatan = "c";
    full.Isi = {{"a", 1.5}, {"b", std::nullopt}};
    full.Total = {{"t", std::nullopt}};
    full.Nilai = {1.0, std::nullopt};
    const json j = toJSON(full);
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["catatan"], "c");
    EXPECT_EQ(j["isi"].dump(), R"([{"teks":"a","num":1.5},{"teks":"b"}])");
    EXPECT_EQ(j["total"].dump(), R"([{"teks":"t"}])");
    EXPECT_EQ(j["nilai"].dump(), "[1.0,null]");

    // Decoding takes the left-out key and null alike as absent.
    auto back = decodeJSON<Contoh>(json::parse(R"({"catatan":null,"isi":[{"teks":"x"}],"total":null})"));
    ASSERT_TRUE(back) << back.error().msg;
    EXPECT_FALSE(back->Catatan);
    ASSERT_EQ(back->Isi.size(), 1u);
    EXPECT_FALSE(back->Isi[0].Num);
    EXPECT_TRUE(back->Total.empty());
}

namespace satu {
struct Sama {
    int A = 0;
    KEL_FIELDS(Sama, F("a", &Sama::A))
};
}  // namespace satu
namespace dua {
struct Sama {
    std::string B;
    KEL_FIELDS(Sama, F("b", &Sama::B))
};
}  // namespace dua

TEST(TypeScript, TwoRecordsUnderOneNameAreAFault) {
    TsTypes t;
    t.type<satu::Sama>();
    t.type<std::vector<satu::Sama>>();
    EXPECT_TRUE(t.errors().empty()) << "the same record met twice is one interface";
    t.type<dua::Sama>();
    EXPECT_EQ(t.errors(), std::vector<std::string>{"two records are named Sama"});
}

// The module written for the page from the real operation table.
TEST(TypeScript, ModuleOfTheOperationTable) {
    auto module = typescriptModule(operations());
    ASSERT_TRUE(module) << module.error().msg;
    const std::string& m = *module;

    // Every operation once, as a method of Operations.
    ASSERT_NE(m.find("export interface Operations {\n"), std::string::npos);
    for (const auto& name : operations().names()) {
        const std::string line = "\n  " + name + "(";
        const size_t at = m.find(line);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(m.find(line, at + 1), std::string::npos) << name;
    }

    for (const char* line : {
             "  FindExact(arg1: string): Promise<Product | null>;\n",
             "  GetPurchaseDetail(arg1: string): Promise<PembelianDetail | null>;\n",
             "  GetDBInfo(): Promise<DBInfo>;\n",
             "  SinkronkanSekarang(): Promise<[StatusSinkron, string]>;\n",
             "  PayAndPrint(arg1: Transaction): Promise<Transaction>;\n",
             "  SaveProduct(arg1: ProductRow, arg2: boolean): Promise<null>;\n",
             "  AntrekanTransaksi(arg1: Transaction, arg2: number[]): Promise<null>;\n",
             "  ListProducts(arg1: string, arg2: number): Promise<ProductRow[]>;\n",
             "  GetConfig(): Promise<unknown>;\n",
             "  connected: boolean;\n",
             "  pelangganId?: number;\n",
             "  items: SaleItem[] | null;\n",
             "  num?: number;\n",
         }) {
        EXPECT_NE(m.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace kel
