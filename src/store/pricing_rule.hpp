#pragma once
// The shop's pricing rule for one sale: line values, the cashier's line discounts, product and
// sale-wide promotions, the customer level's discount, PPN, points earned and redeemed, and what is
// left to pay. The checkout works every sale out with it from the shop's own data; the cashier
// screen previews with its TypeScript twin (frontend/src/screens/cashier/pricing.ts). Both are
// held to one table of cases (tests/data/pricing_cases.json), so they cannot drift apart.
//
// Money is whole rupiah. Every amount that is a share of another (a percent promotion, the
// customer's discount, PPN) is rounded half up to whole rupiah by roundRp, and points are rounded
// down by floorRp; nothing else rounds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/pricing.hpp"

namespace kel {

// The limits of one cart, refused by the checkout and shown by the cashier screen before it sends.
inline constexpr int64_t kMaksBarisKeranjang = 1000;  // lines in one cart
inline constexpr int64_t kMaksQtyBaris = 100000;      // units on one line
// Change above this much, and above the amount due as well, is a mistyped amount (a barcode scanned
// into the amount field), not cash.
inline constexpr double kKembalianWajar = 1'000'000;

// A redeemed point pays this many rupiah of a sale, whatever the point rule says. (Spending per
// earned point when the point rule has none: kRupiahPerPoinBawaan, beside the shop's schema.)
inline constexpr double kRupiahPerPoinDitukar = 100;

// Nearest whole rupiah, halves upward; the amount is first taken to 15 significant digits, so that
// a product of doubles that lands a few units in the last place beside a half (10050 × 0.11) rounds
// as the decimal arithmetic the rule is written in.
double roundRp(double v);
// Down to a whole number, after the same 15 significant digits.
double floorRp(double v);

// A line as the rule sees it: the product's code, its unit price, the quantity and the cashier's
// discount for the whole line (rupiah).
struct BarisHarga {
    std::string kode;
    double harga = 0;
    int64_t qty = 0;
    double disc = 0;
};

// What a customer's level brings to a sale, and the customer's balance of points.
struct PelangganHarga {
    double diskonPersen = 0;
    double poinMultiplier = 1;
    double poin = 0;
};

struct BarisDihargai {
    double nilai = 0;  // price × quantity
    double disc = 0;   // the cashier's discount as counted: whole rupiah, at most the line's value
    double total = 0;  // nilai − disc
    double promo = 0;  // the product promotion's discount, at most the line's total
};

struct HasilHarga {
    std::vector<BarisDihargai> baris;
    int64_t itemCount = 0;
    double subtotal = 0;    // the lines' values
    double diskon = 0;      // line discounts + promotions + the customer's discount
    double ppn = 0;
    double totalAkhir = 0;  // subtotal − diskon + ppn
    double poinMasuk = 0;   // points earned by the sale
    double poinKeluar = 0;  // points redeemed: as asked, at most the balance and what covers the total
    double tagihan = 0;     // left to pay after the points redeemed
};

// Switched on and inside its window at `now` (YYYY-MM-DD HH:MM:SS; the window's ends compared as
// texts of the same form, an empty end open).
bool promoBerlaku(const Promosi& p, const std::string& now);

// The sale priced. `promosi` in list order (oldest first); those not active at `now` count for
// nothing. `ppnRate` is a fraction (0.11), taken within 0 and 1; `rupiahPerPoin` is the point rule's
// spending per point (kRupiahPerPoinBawaan when not above 0); `poinDiminta` the points the customer
// asks to redeem.
HasilHarga hitungHarga(const std::vector<BarisHarga>& baris, const std::vector<Promosi>& promosi,
                       const std::optional<PelangganHarga>& pelanggan, double ppnRate, double rupiahPerPoin,
                       double poinDiminta, const std::string& now);

}  // namespace kel
