#pragma once
// Checks on what the page sends before anything is written: quantities, prices and amounts a shop
// can really have, each refused with a message that names the line and the value. (A sale's own
// figures are then worked out and compared by the checkout.)
#include <cstdint>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/result.hpp"
#include "store/penjualan.hpp"

namespace kel {

// The largest quantity one line of a document may carry, and the largest stock a form may set.
constexpr int64_t kQtyMaks = 1'000'000;
// The highest price a product or a document line may carry: Rp 1.000.000.000.000. Anything above
// it is a slip of the keyboard, and would lose its last digits as a double.
constexpr double kHargaMaks = 1e12;

// The largest amount any document carries: far beyond a shop's, and still a whole number a double
// holds exactly.
constexpr double kNominalMaks = 1e15;

// A price, discount or amount: a finite number from 0 to kNominalMaks. `apa` names it in the
// message.
Result<void> periksaNominal(double v, std::string_view apa);
// A price: as periksaNominal, and at most kHargaMaks.
Result<void> periksaHarga(double v, std::string_view apa);
// A stock figure typed into a form (stock, minimum stock, a counted quantity): a finite number
// from 0 to kQtyMaks.
Result<void> periksaJumlah(double v, std::string_view apa);
// A quantity of a purchase or return line (not necessarily whole): above 0 and at most kQtyMaks.
Result<void> periksaQtyDokumen(double qty, size_t baris);

// The lines of a purchase or a return: each quantity as above and a price that is a real amount.
template <class Item>
Result<void> periksaBarisDokumen(const std::vector<Item>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        KTRY(periksaQtyDokumen(items[i].Qty, i + 1));
        KTRY(periksaHarga(items[i].Harga, fmt::format("harga baris {}", i + 1)));
    }
    return {};
}

// Lines of a cart or held cart: at most kMaksBarisKeranjang of them, whole quantities from 1 to
// kMaksQtyBaris, prices, discounts and line totals that are finite and not negative; and the
// cart's own amounts (but the amount paid) likewise.
Result<void> periksaIsiKeranjang(const Transaction& t);

// A cart to be paid: the above, at least one line and a finite amount paid (the checkout judges
// its size).
Result<void> periksaKeranjangBayar(const Transaction& t);

}  // namespace kel
