// What the documents of purchasing share, checked once for each kind that has it: running numbers
// that go on across days and past four digits, a list that stops at its limit, and the checks on
// the quantities and prices of their lines.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

#include "purchasing_fixture.hpp"
#include "store/opname.hpp"
#include "store/pembelian.hpp"
#include "store/retur.hpp"

namespace kel {
namespace {

struct DocumentKind {
    const char* name;
    const char* prefix;  // of the numbers
    // Inserts a document row directly, standing for a long history (id, no, waktu, tanggal, created_at).
    const char* insert;
    std::function<Result<std::string>(Store&)> create;
    // The ids the list shows, in its order, and how many it shows at most.
    std::function<Result<std::vector<std::string>>(Store&)> listed;
    size_t limit;
};

// gtest names the parameter in the test's name: the kind's own name, not its bytes.
void PrintTo(const DocumentKind& k, std::ostream* os) { *os << k.name; }

template <class Row>
Result<std::vector<std::string>> idsOf(const Result<std::vector<Row>>& rows) {
    if (!rows) return fail(rows.error());
    std::vector<std::string> ids;
    for (const auto& r : *rows) ids.push_back(r.ID);
    return ids;
}

const DocumentKind kPurchase{
    "Purchase", "PB",
    "INSERT INTO pembelian (id, no, waktu, tanggal, status, created_at) VALUES (?,?,?,DATE(?),'DRAFT',?)",
    [](Store& s) { return CreatePurchase(s, "SUP-0001", "Supplier", {PurchaseItem{"001234", "Barang", "Pcs", 1, 1}}, "", "", ""); },
    [](Store& s) { return idsOf(ListPembelian(s, "")); }, 500};
const DocumentKind kStockCount{
    "StockCount", "OP", "INSERT INTO opname (id, no, waktu, tanggal, created_at) VALUES (?,?,?,DATE(?),?)",
    [](Store& s) { return CreateOpname(s, "", ""); }, [](Store& s) { return idsOf(ListOpname(s)); }, 200};
const DocumentKind kSupplierReturn{
    "SupplierReturn", "PEMBELIAN",
    "INSERT INTO retur (id, no, waktu, tanggal, tipe, created_at) VALUES (?,?,?,DATE(?),'PEMBELIAN',?)",
    [](Store& s) { return CreateReturPembelian(s, "", "", "", {ReturItem{"001234", "Barang", 1, 1, 0}}); },
    [](Store& s) { return idsOf(ListRetur(s, "PEMBELIAN", "2025-01-15")); }, 500};

class Documents : public test::PurchasingDB, public ::testing::WithParamInterface<DocumentKind> {
protected:
    std::string number(const std::string& day, int running) {
        return fmt::format("{}-{}-{:04d}", GetParam().prefix, day, running);
    }
    void insertRow(const std::string& id, const std::string& waktu) { exec(GetParam().insert, {id, id, waktu, waktu, waktu}); }
    std::string create() {
        auto no = GetParam().create(*store);
        EXPECT_TRUE(no) << no.error().msg;
        return no ? *no : "";
    }
};

std::string kindName(const ::testing::TestParamInfo<DocumentKind>& info) { return info.param.name; }

using Numbering = Documents;

TEST_P(Numbering, RunsAcrossDaysAndPastFourDigits) {
    test::ClockGuard clk(2025, 1, 15);
    EXPECT_EQ(create(), number("20250115", 1));
    clk.set(2025, 1, 16);
    EXPECT_EQ(create(), number("20250116", 2));
    insertRow(number("20250116", 999), "2025-01-16 08:00:00");
    EXPECT_EQ(create(), number("20250116", 1000));
    EXPECT_EQ(create(), number("20250116", 1001));
    insertRow(number("20250116", 9999), "2025-01-16 08:00:00");
    EXPECT_EQ(create(), number("20250116", 10000));
    // In text order ...-9999 still sorts last; the next number must not repeat 10000.
    EXPECT_EQ(create(), number("20250116", 10001));
}

INSTANTIATE_TEST_SUITE_P(Purchasing, Numbering, ::testing::Values(kPurchase, kStockCount), kindName);

using Listing = Documents;

TEST_P(Listing, StopsAtItsLimitNewestFirst) {
    // Two more than the limit, written directly, one minute apart.
    const size_t limit = GetParam().limit;
    auto tx = store->DB().begin();
    ASSERT_TRUE(tx);
    for (size_t i = 1; i <= limit + 2; ++i) {
        const std::string id = number("20250115", static_cast<int>(i));
        const std::string waktu = fmt::format("2025-01-15 {:02d}:{:02d}:00", i / 60, i % 60);
        ASSERT_TRUE(tx->exec(GetParam().insert, {id, id, waktu, waktu, waktu}));
    }
    ASSERT_TRUE(tx->commit());
    auto ids = GetParam().listed(*store);
    ASSERT_TRUE(ids) << ids.error().msg;
    ASSERT_EQ(ids->size(), limit);
    EXPECT_EQ(ids->front(), number("20250115", static_cast<int>(limit + 2)));
    EXPECT_EQ(ids->back(), number("20250115", 3));
}

INSTANTIATE_TEST_SUITE_P(Purchasing, Listing, ::testing::Values(kPurchase, kSupplierReturn), kindName);

// Purchases and returns carry quantities and prices from the page: a line no shop can have is
// refused before anything is written, as is a physical count that is no number of goods.
class DocumentLines : public test::PurchasingDB {};

TEST_F(DocumentLines, ImpossibleLinesAreRefusedBeforeAnythingIsWritten) {
    const double inf = std::numeric_limits<double>::infinity();
    const auto [trx, po] = returnableDocuments({"001234", "001235"}, 10);
    struct Case {
        const char* name;
        double qty, harga;
        std::string want;
        bool returns;  // a return takes its prices from its document: only its quantities are checked
    };
    const std::vector<Case> cases = {
        {"negative quantity", -5, 1000, "qty baris 2 harus lebih dari 0 dan paling banyak 1.000.000", true},
        {"zero quantity", 0, 1000, "qty baris 2 harus lebih dari 0 dan paling banyak 1.000.000", true},
        {"2^31 pieces", 2147483648.0, 1000, "qty baris 2 harus lebih dari 0 dan paling banyak 1.000.000", true},
        {"infinite quantity", inf, 1000, "qty baris 2 harus lebih dari 0 dan paling banyak 1.000.000", true},
        {"negative price", 1, -1000, "harga baris 2 harus angka 0 atau lebih", false},
        {"infinite price", 1, inf, "harga baris 2 harus angka 0 atau lebih", false},
        {"a price with twenty digits", 1, 1e20, "harga baris 2 paling tinggi Rp 1.000.000.000.000", false},
    };
    const auto rows = [&] {
        return count("SELECT (SELECT COUNT(*) FROM pembelian) + (SELECT COUNT(*) FROM retur) + "
                     "(SELECT COUNT(*) FROM mutasi_stok)");
    };
    const int64_t before = rows();
    const double stock = stok("001234");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pb = CreatePurchase(*store, "SUP-0001", "Supplier",
                                 {PurchaseItem{"001234", "Mi", "Pcs", 1000, 1}, PurchaseItem{"001235", "Teh", "Pcs", c.harga, c.qty}},
                                 "", "", "");
        ASSERT_FALSE(pb);
        EXPECT_EQ(pb.error().msg, c.want);
        if (!c.returns) continue;
        for (const auto& [tipe, ref] : {std::pair{"PENJUALAN", trx}, std::pair{"PEMBELIAN", po}}) {
            auto rt = CreateRetur(*store, tipe, ref, "", "", {ReturItem{"001234", "Mi", 1, 1000, 0}, ReturItem{"001235", "Teh", c.qty, c.harga, 0}});
            ASSERT_FALSE(rt);
            EXPECT_EQ(rt.error().msg, c.want);
        }
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(stok("001234"), stock);

    auto id = CreateOpname(*store, "GUDANG", "");
    ASSERT_TRUE(id) << id.error().msg;
    const int64_t line = count("SELECT id FROM opname_item WHERE opname_id = ? AND kode = '001234'", {*id});
    for (const auto& [fisik, want] : {std::pair{-1.0, "stok fisik harus angka 0 atau lebih"},
                                      std::pair{inf, "stok fisik harus angka 0 atau lebih"},
                                      std::pair{1000001.0, "stok fisik paling banyak 1.000.000"}}) {
        auto r = UpdateOpnameItem(*store, line, fisik);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().msg, want);
    }
    EXPECT_TRUE(UpdateOpnameItem(*store, line, 0));
    EXPECT_TRUE(UpdateOpnameItem(*store, line, 1000000));
}

}  // namespace
}  // namespace kel
