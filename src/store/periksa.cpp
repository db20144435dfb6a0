#include "store/periksa.hpp"

#include <cmath>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/format.hpp"

namespace kel {

namespace {

// Amounts are rupiah; the page rounds them its own way, so sums agree when they differ by less
// than one rupiah.
constexpr double kSelisihRupiah = 1.0;

}  // namespace

Result<void> periksaNominal(double v, std::string_view apa) {
    if (!std::isfinite(v) || v < 0) return fail(fmt::format("{} harus angka 0 atau lebih", apa));
    return {};
}

Result<void> periksaQtyDokumen(double qty, size_t baris) {
    if (!std::isfinite(qty) || qty <= 0 || qty > static_cast<double>(kQtyMaks))
        return fail(fmt::format("qty baris {} harus lebih dari 0 dan paling banyak {}", baris, fmtAngka(0, kQtyMaks)));
    return {};
}

Result<void> periksaIsiKeranjang(const Transaction& t) {
    for (size_t i = 0; i < t.Items.size(); ++i) {
        const CartItem& it = t.Items[i];
        const size_t baris = i + 1;
        if (it.Qty < 1 || it.Qty > kQtyMaks)
            return fail(fmt::format("qty baris {} harus bilangan bulat 1 sampai {}", baris, fmtAngka(0, kQtyMaks)));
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
    double jumlah = 0;
    for (const auto& it : t.Items) jumlah += it.Harga * static_cast<double>(it.Qty);
    if (std::fabs(t.Subtotal - jumlah) >= kSelisihRupiah)
        return fail(fmt::format("subtotal {} tidak sama dengan jumlah harga × qty {}", fmtRupiah(t.Subtotal),
                                fmtRupiah(jumlah)));
    if (t.Diskon - t.Subtotal >= kSelisihRupiah)
        return fail(fmt::format("diskon {} melebihi subtotal {}", fmtRupiah(t.Diskon), fmtRupiah(t.Subtotal)));
    const double seharusnya = t.Subtotal - t.Diskon + t.PPN;
    if (std::fabs(t.TotalAkhir - seharusnya) >= kSelisihRupiah)
        return fail(fmt::format("total akhir {} tidak sama dengan subtotal − diskon + PPN = {}", fmtRupiah(t.TotalAkhir),
                                fmtRupiah(seharusnya)));
    if (!std::isfinite(t.Bayar)) return fail("bayar harus angka");
    return {};
}

}  // namespace kel
