/*
 * Checks the amounts and carts the page sends before anything is written, failing with a message
 * that names the field or line and the limit. periksaNominal is the base check for finite amounts
 * from 0 to kNominalMaks. periksaHarga and periksaJumlah add the price and stock ceilings on top
 * of it, and periksaKeranjangBayar runs periksaIsiKeranjang on a non-empty cart. Each check stops
 * at the first fault it finds.
 */
#include "store/periksa.hpp"

#include <cmath>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/format.hpp"

namespace kel {

Result<void> periksaNominal(double v, std::string_view apa) {
    // The isfinite test comes first so that NaN, which fails every comparison, is refused instead
    // of slipping past `v < 0`.
    if (!std::isfinite(v) || v < 0) return fail(fmt::format("{} harus angka 0 atau lebih", apa));
    if (v > kNominalMaks) return fail(fmt::format("{} terlalu besar: paling banyak {}", apa, fmtAngka(0, kNominalMaks)));
    return {};
}

Result<void> periksaHarga(double v, std::string_view apa) {
    // Only finite values are compared here. NaN and infinities fall through to periksaNominal's
    // message. A price of 2e12 gets this price message, not the generic one.
    if (std::isfinite(v) && v > kHargaMaks) return fail(fmt::format("{} paling tinggi {}", apa, fmtRupiah(kHargaMaks)));
    return periksaNominal(v, apa);
}

Result<void> periksaJumlah(double v, std::string_view apa) {
    KTRY(periksaNominal(v, apa));
    // periksaNominal has already run, so v is finite and not negative. For example, 1500000 passes
    // it but fails here.
    if (v > static_cast<double>(kQtyMaks)) return fail(fmt::format("{} paling banyak {}", apa, fmtAngka(0, kQtyMaks)));
    return {};
}

Result<void> periksaQtyDokumen(double qty, size_t baris) {
    // Unlike cart lines, fractions such as 0.5 pass and 0 is refused.
    if (!std::isfinite(qty) || qty <= 0 || qty > static_cast<double>(kQtyMaks))
        return fail(fmt::format("qty baris {} harus lebih dari 0 dan paling banyak {}", baris, fmtAngka(0, kQtyMaks)));
    return {};
}

Result<void> periksaIsiKeranjang(const Transaction& t) {
    // The line count is checked before any line, so an oversized cart is refused without its lines
    // being read.
    if (static_cast<int64_t>(t.Items.size()) > kMaksBarisKeranjang)
        return fail(fmt::format("keranjang paling banyak {} baris (ada {})", fmtAngka(0, kMaksBarisKeranjang),
                                fmtAngka(0, static_cast<double>(t.Items.size()))));
    for (size_t i = 0; i < t.Items.size(); ++i) {
        const CartItem& it = t.Items[i];
        const size_t baris = i + 1;
        // Qty is an integer field, so only its range needs checking. Lines are numbered from 1 in
        // the messages.
        if (it.Qty < 1 || it.Qty > kMaksQtyBaris)
            return fail(fmt::format("qty baris {} harus bilangan bulat 1 sampai {}", baris, fmtAngka(0, kMaksQtyBaris)));
        KTRY(periksaNominal(it.Harga, fmt::format("harga baris {}", baris)));
        KTRY(periksaNominal(it.Disc, fmt::format("diskon baris {}", baris)));
        KTRY(periksaNominal(it.Total, fmt::format("total baris {}", baris)));
    }
    KTRY(periksaNominal(t.Subtotal, "subtotal"));
    KTRY(periksaNominal(t.Diskon, "diskon"));
    KTRY(periksaNominal(t.PPN, "PPN"));
    KTRY(periksaNominal(t.TotalAkhir, "total akhir"));
    KTRY(periksaNominal(t.PoinMasuk, "poin masuk"));
    KTRY(periksaNominal(t.PoinKeluar, "poin keluar"));
    return {};
}

Result<void> periksaKeranjangBayar(const Transaction& t) {
    if (t.Items.empty()) return fail("keranjang kosong: belum ada barang untuk dibayar");
    KTRY(periksaIsiKeranjang(t));
    // Only that Bayar is a number is checked here. Negative or oversized amounts are left to the
    // checkout.
    if (!std::isfinite(t.Bayar)) return fail("bayar harus angka");
    return {};
}

}  // namespace kel
