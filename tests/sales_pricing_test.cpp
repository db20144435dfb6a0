// The pricing rule against the case table the cashier screen's tests read too
// (tests/data/pricing_cases.json): the checkout and the page's preview must give the same figures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/record.hpp"
#include "store/pricing_rule.hpp"

namespace kel::test {
namespace {

json pricingCases() {
    std::ifstream in(std::string(KEL_SOURCE_DIR) + "/tests/data/pricing_cases.json");
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// A promotion of the table: the table's defaults, then what the case says.
Promosi promo(const json& j) {
    Promosi p;
    p.Tipe = "PERSEN";
    p.Scope = "TOTAL";
    p.Aktif = 1;
    from_json(j, p);
    return p;
}

TEST(PricingRule, SharedCases) {
    const json table = pricingCases();
    ASSERT_GT(table.at("cases").size(), 0u);
    for (const json& c : table.at("cases")) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        std::vector<BarisHarga> baris;
        for (const json& l : c.at("lines"))
            baris.push_back({l.at("kode"), l.at("harga"), l.at("qty"), l.value("disc", 0.0)});
        std::vector<Promosi> promosi;
        for (const json& p : c.value("promotions", json::array())) promosi.push_back(promo(p));
        std::optional<PelangganHarga> pelanggan;
        if (c.contains("customer") && !c["customer"].is_null()) {
            const json& x = c["customer"];
            pelanggan = PelangganHarga{x.at("diskonPersen"), x.at("poinMultiplier"), x.at("poin")};
        }
        const HasilHarga h = hitungHarga(baris, promosi, pelanggan, c.value("ppnRate", 0.0),
                                         c.value("rupiahPerPoin", 10000.0), c.value("poinDiminta", 0.0),
                                         c.value("now", std::string("2026-03-15 12:00:00")));
        const json& w = c.at("want");
        EXPECT_EQ(h.itemCount, w.at("itemCount").get<int64_t>());
        EXPECT_EQ(h.subtotal, w.at("subtotal").get<double>());
        EXPECT_EQ(h.diskon, w.at("diskon").get<double>());
        EXPECT_EQ(h.ppn, w.at("ppn").get<double>());
        EXPECT_EQ(h.totalAkhir, w.at("totalAkhir").get<double>());
        EXPECT_EQ(h.poinMasuk, w.at("poinMasuk").get<double>());
        EXPECT_EQ(h.poinKeluar, w.at("poinKeluar").get<double>());
        EXPECT_EQ(h.tagihan, w.at("tagihan").get<double>());
        EXPECT_EQ(h.totalAkhir, h.subtotal - h.diskon + h.ppn);
        if (!w.contains("lines")) continue;
        ASSERT_EQ(h.baris.size(), w["lines"].size());
        for (size_t i = 0; i < h.baris.size(); ++i) {
            const json& wl = w["lines"][i];
            EXPECT_EQ(h.baris[i].nilai, wl.at("nilai").get<double>()) << "line " << i;
            EXPECT_EQ(h.baris[i].disc, wl.at("disc").get<double>()) << "line " << i;
            EXPECT_EQ(h.baris[i].total, wl.at("total").get<double>()) << "line " << i;
            EXPECT_EQ(h.baris[i].promo, wl.at("promo").get<double>()) << "line " << i;
        }
    }
}

// The one rounding of money: halves upward (also below 0, as the page's Math.round), after the
// decimal digits a double can hold, so products landing beside a half round as written.
TEST(PricingRule, RoundingToWholeRupiah) {
    const std::pair<double, double> cases[] = {
        {1105.5, 1106}, {10050 * 0.11, 1106}, {1.15 * 100 + 0.5, 116}, {500.4999, 500}, {-0.5, 0}, {-1.5, -1},
    };
    for (const auto& [v, want] : cases) EXPECT_EQ(roundRp(v), want) << v;
    EXPECT_EQ(floorRp(100 * 0.29), 29);
    EXPECT_EQ(floorRp(14.99985), 14);
}

}  // namespace
}  // namespace kel::test
