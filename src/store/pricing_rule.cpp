#include "store/pricing_rule.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kel {

namespace {

// The amount to 15 significant digits (as the page's Number(v.toPrecision(15))); not a number gives 0.
double clean(double v) {
    if (!std::isfinite(v)) return 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

double ceilRp(double v) { return std::ceil(clean(v)) + 0.0; }

// A percentage as the rule takes it: within 0 and 100.
double persen(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 100.0) : 0.0; }
// An amount that is not below 0.
double positif(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

// What one promotion takes off `nilai` (a line's value or the sale's net amount), for `qty` units
// when it is an amount per unit; only PERSEN and NOMINAL give a discount.
double potongan(const Promosi& p, double nilai, int64_t qty) {
    if (p.Tipe == "PERSEN") return roundRp(nilai * persen(p.Nilai) / 100);
    if (p.Tipe == "NOMINAL") return roundRp(positif(p.Nilai) * static_cast<double>(qty));
    return 0;
}

}  // namespace

// floor(x + 0.5) rather than std::round, which takes halves away from zero: the page's Math.round
// takes them upward, and both languages must agree on every amount, negative ones included.
double roundRp(double v) { return std::floor(clean(v) + 0.5) + 0.0; }

double floorRp(double v) { return std::floor(clean(v)) + 0.0; }

bool promoBerlaku(const Promosi& p, const std::string& now) {
    return p.Aktif != 0 && (p.Dari.empty() || p.Dari <= now) && (p.Sampai.empty() || p.Sampai >= now);
}

HasilHarga hitungHarga(const std::vector<BarisHarga>& baris, const std::vector<Promosi>& promosi,
                       const std::optional<PelangganHarga>& pelanggan, double ppnRate, double rupiahPerPoin,
                       double poinDiminta, const std::string& now) {
    std::vector<const Promosi*> aktif;
    for (const auto& p : promosi)
        if (promoBerlaku(p, now)) aktif.push_back(&p);

    HasilHarga h;
    double potonganBaris = 0;
    for (const auto& b : baris) {
        BarisDihargai d;
        d.nilai = roundRp(b.harga * static_cast<double>(b.qty));
        d.disc = std::min(roundRp(positif(b.disc)), d.nilai);
        d.total = d.nilai - d.disc;
        // The first active promotion of the product; it never takes more than its own line is worth,
        // so one line's promotion cannot lower another line.
        auto p = std::find_if(aktif.begin(), aktif.end(),
                              [&](const Promosi* x) { return x->Scope == "PRODUK" && x->ProdukKode == b.kode; });
        if (p != aktif.end()) d.promo = std::min(potongan(**p, d.nilai, b.qty), d.total);
        h.subtotal += d.nilai;
        h.itemCount += b.qty;
        potonganBaris += d.disc + d.promo;
        h.baris.push_back(d);
    }

    // Sale-wide promotions on what the lines leave to pay, in list order: each applies while that
    // amount, less what the ones before it took, still reaches its minimum; they stack, and together
    // they never take the sale below 0.
    const double bersih = h.subtotal - potonganBaris;
    double promoTotal = 0;
    for (const Promosi* p : aktif) {
        if (p->Scope != "TOTAL" || bersih - promoTotal < p->MinTotal) continue;
        promoTotal += std::min(potongan(*p, bersih, 1), bersih - promoTotal);
    }
    h.diskon = potonganBaris + promoTotal;

    // The customer level's discount on what is left.
    if (pelanggan) {
        const double sisa = h.subtotal - h.diskon;
        h.diskon += std::min(roundRp(sisa * persen(pelanggan->diskonPersen) / 100), sisa);
    }

    const double dasar = h.subtotal - h.diskon;
    const double tarif = std::isfinite(ppnRate) ? std::clamp(ppnRate, 0.0, 1.0) : 0.0;
    h.ppn = roundRp(dasar * tarif);
    h.totalAkhir = dasar + h.ppn;

    // Points earned on the whole total, tax included, at the rule's spending per point times the
    // level's multiplier (1 without a customer or with none above 0).
    const double r = rupiahPerPoin > 0 ? rupiahPerPoin : kRupiahPerPoinBawaan;
    const double m = pelanggan && pelanggan->poinMultiplier > 0 ? pelanggan->poinMultiplier : 1;
    h.poinMasuk = std::max(0.0, floorRp(h.totalAkhir / r * m));

    // Points redeemed: only a customer has them; never more than the balance, nor more than it takes
    // to cover the total (the last one may cover less than its full worth).
    if (pelanggan && poinDiminta > 0) {
        const double cukup = std::max(0.0, ceilRp(h.totalAkhir / kRupiahPerPoinDitukar));
        h.poinKeluar = std::max(0.0, std::min({floorRp(poinDiminta), floorRp(pelanggan->poin), cukup}));
    }
    h.tagihan = std::max(0.0, h.totalAkhir - kRupiahPerPoinDitukar * h.poinKeluar);
    return h;
}

}  // namespace kel
