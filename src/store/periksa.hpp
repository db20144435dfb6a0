#pragma once
// Checks on what the page sends before anything is written: quantities, prices and amounts a shop
// can really have, and totals that add up. The page computes the amounts; these checks only refuse
// what no till can produce, each with a message that names the line and the value.
#include <cstdint>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/result.hpp"
#include "store/penjualan.hpp"

namespace kel {

// The largest quantity one line of a document may carry.
constexpr int64_t kQtyMaks = 1'000'000;

// A price, discount or amount: a finite number, not below 0. `apa` names it in the message.
Result<void> periksaNominal(double v, std::string_view apa);
// A quantity of a purchase or return line (not necessarily whole): above 0 and at most kQtyMaks.
Result<void> periksaQtyDokumen(double qty, size_t baris);

// The lines of a purchase or a return: each quantity as above and a price that is a real amount.
template <class Item>
Result<void> periksaBarisDokumen(const std::vector<Item>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        KTRY(periksaQtyDokumen(items[i].Qty, i + 1));
        KTRY(periksaNominal(items[i].Harga, fmt::format("harga baris {}", i + 1)));
    }
    return {};
}

// Lines of a cart or held cart: whole quantities from 1 to kQtyMaks, prices, discounts and line
// totals that are finite and not negative; and the cart's own amounts (but the amount paid)
// likewise.
Result<void> periksaIsiKeranjang(const Transaction& t);

// A cart to be paid: the above, at least one line, a subtotal that is the sum of price × quantity,
// a discount not above the subtotal, a grand total of subtotal − discount + PPN (to the rupiah) and
// a finite amount paid (the payment terms judge its size).
Result<void> periksaKeranjangBayar(const Transaction& t);

}  // namespace kel
