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

// Sets of texts become union types named once; a member declared with one takes its name.
inline constexpr std::string_view kWarnaNilai[] = {"MERAH", "HIJAU"};
inline constexpr TextSet kWarna{"WarnaLampu", kWarnaNilai};
inline constexpr std::string_view kWarnaLainNilai[] = {"BIRU"};
inline constexpr TextSet kWarnaLain{"WarnaLampu", kWarnaLainNilai};
struct Lampu {
    std::string Warna;
    KEL_FIELDS(Lampu, F("warna", &Lampu::Warna, kWarna))
};

TEST(TypeScript, ClosedSetsOfTexts) {
    TsTypes t;
    EXPECT_EQ(t.type<Lampu>(), "Lampu");
    EXPECT_EQ(t.textSet(kWarna), "WarnaLampu");
    EXPECT_TRUE(t.errors().empty());
    EXPECT_EQ(t.interfaces(), R"(export const WARNA_LAMPU = ["MERAH", "HIJAU"] as const;
export type WarnaLampu = (typeof WARNA_LAMPU)[number];

export interface Lampu {
  warna: WarnaLampu;
}
)");
    EXPECT_TRUE(kWarna.has("HIJAU"));
    EXPECT_FALSE(kWarna.has("hijau"));
    t.textSet(kWarnaLain);
    EXPECT_EQ(t.errors(), std::vector<std::string>{"two sets of texts are named WarnaLampu"});
}

// Each operation's arguments are named one for one; a set of texts is taken by a text argument only.
TEST(TypeScript, ArgumentNamesMatchTheArguments) {
    struct Case {
        const char* name;
        std::function<void(Dispatcher&)> add;
        const char* want;  // a line of the module, or the part of the refusal
        bool ok;
    };
    const std::vector<Case> cases = {
        {"named", [](Dispatcher& d) { d.op("Cari", {"teks", "batas"}, [](App&, std::string, int) { return 1; }); },
         "  Cari(teks: string, batas: number): Promise<number>;\n", true},
        {"a set", [](Dispatcher& d) { d.op("Nyala", {{"warna", kWarna}}, [](App&, std::string) { return true; }); },
         "  Nyala(warna: WarnaLampu): Promise<boolean>;\n", true},
        {"no arguments, no names", [](Dispatcher& d) { d.op("Versi", [](App&) { return std::string(); }); },
         "  Versi(): Promise<string>;\n", true},
        {"a name missing", [](Dispatcher& d) { d.op("Cari", {"teks"}, [](App&, std::string, int) { return 1; }); },
         "operation Cari names 1 arguments of 2", false},
        {"names left out", [](Dispatcher& d) { d.op("Cari", [](App&, std::string) { return 1; }); },
         "operation Cari names 0 arguments of 1", false},
        {"a set on a number", [](Dispatcher& d) { d.op("Batas", {{"n", kWarna}}, [](App&, int) { return 1; }); },
         "argument n takes a set of texts but is a number", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dispatcher d;
        c.add(d);
        d.constant("BATAS", 2.5);
        auto m = typescriptModule(d);
        if (!c.ok) {
            ASSERT_FALSE(m);
            EXPECT_NE(m.error().msg.find(c.want), std::string::npos) << m.error().msg;
            continue;
        }
        ASSERT_TRUE(m) << m.error().msg;
        EXPECT_NE(m->find(c.want), std::string::npos) << *m;
        EXPECT_NE(m->find("export const BATAS = 2.5;\n"), std::string::npos) << *m;
    }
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
             "  FindExact(text: string): Promise<Product | null>;\n",
             "  GetPurchaseDetail(id: string): Promise<PembelianDetail | null>;\n",
             "  GetDBInfo(): Promise<DBInfo>;\n",
             "  SinkronkanSekarang(): Promise<[StatusSinkron, string]>;\n",
             "  PayAndPrint(transaksi: Transaction): Promise<Transaction>;\n",
             "  SaveProduct(produk: ProductRow, baru: boolean, stokSemula: number | null): Promise<null>;\n",
             "  ListProducts(query: string, limit: number): Promise<ProductRow[]>;\n",
             // Closed sets of texts: their lists, their union types, and where they are taken.
             "export const CARA_BAYAR = [\"TUNAI\", \"KREDIT\"] as const;\n"
             "export type CaraBayar = (typeof CARA_BAYAR)[number];\n",
             "  caraBayar: CaraBayar;\n",
             "  ListRetur(tipe: TipeRetur, tanggal: string): Promise<ReturRow[]>;\n",
             "  BayarHutang(id: string, jumlah: number, metode: MetodeCicilan, catatan: string): Promise<number>;\n",
             // The values the page shares with the program.
             "export const RUPIAH_PER_POIN_DITUKAR = 100;\n",
             "export const RUPIAH_PER_POIN_BAWAAN = 10000;\n",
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
