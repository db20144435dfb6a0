/*
 * Builds the ESC/POS byte stream for a sale receipt and for a printer test page. A Kertas collects
 * commands and text at a fixed column count, turning each UTF-8 text into printer bytes with
 * escpos::text and cutting it to the width. susunStruk and halamanTes drive it from top to bottom
 * and finish through akhir, which cuts or feeds the paper, then move the stream out with take.
 */
#include "print/struk.hpp"

#include <algorithm>
#include <cmath>

#include "common/format.hpp"
#include "print/escpos.hpp"

namespace kel {

namespace {

using escpos::Align;

// Rounds to a whole number before formatting, so 1234.5 formats as 1235 and 1234.4 as 1234.
std::string angka(double v) { return fmtAngka(0, std::round(v)); }

// Lays out lines of printer text (already in the code page: one byte per column).
class Kertas {
public:
    explicit Kertas(int kolom) : w_(static_cast<size_t>(kolom)) {}

    Kertas& cmd(const std::string& bytes) {
        out_ += bytes;
        return *this;
    }
    Kertas& line(std::string_view utf8, size_t lebar = 0) {
        // A lebar of 0 means the full width; kepala and halamanTes pass half the width while
        // escpos::size(2, 2) is set, e.g. 24 bytes on 48-column paper.
        out_ += escpos::text(utf8).substr(0, lebar ? lebar : w_);
        out_ += '\n';
        return *this;
    }
    // Long texts (an address) run on over as many lines as they need.
    Kertas& wrapped(std::string_view utf8) {
        const std::string t = escpos::text(utf8);
        // Cuts at every w_ bytes, not at spaces: a 70-byte address on 48 columns gives lines of 48
        // and 22.
        for (size_t i = 0; i < t.size(); i += w_) out_ += t.substr(i, w_) + '\n';
        return *this;
    }
    Kertas& rule(char c) {
        out_ += std::string(w_, c) + '\n';
        return *this;
    }
    // `left` at the left margin and `right` at the right one; when both do not fit on one line,
    // `right` goes on a line of its own, still at the right.
    Kertas& row(std::string_view left, std::string_view right, bool boldRight = false) {
        const std::string l = escpos::text(left).substr(0, w_), r = escpos::text(right).substr(0, w_);
        size_t gap;
        // Both parts are already cut to the width, so neither gap can go below zero. At 32
        // columns, 20 and 10 bytes need 31 and share a line with a gap of 2; 25 and 10 need 36, so
        // the right text moves down with a gap of 22.
        if (l.size() + 1 + r.size() <= w_) {
            out_ += l;
            gap = w_ - l.size() - r.size();
        } else {
            out_ += l + '\n';
            gap = w_ - r.size();
        }
        out_ += std::string(gap, ' ');
        if (boldRight) out_ += escpos::bold(true);
        out_ += r;
        if (boldRight) out_ += escpos::bold(false);
        out_ += '\n';
        return *this;
    }
    size_t width() const { return w_; }
    // Moves the buffer out, so each Kertas yields its stream once.
    std::string take() { return std::move(out_); }

private:
    size_t w_;
    std::string out_;
};

void kepala(Kertas& k, const std::string& namaToko, const std::string& alamat, const std::string& npwp) {
    k.cmd(escpos::align(Align::Tengah)).cmd(escpos::size(2, 2)).cmd(escpos::bold(true));
    k.line(namaToko, k.width() / 2);
    k.cmd(escpos::size(1, 1)).cmd(escpos::bold(false));
    if (!alamat.empty()) k.wrapped(alamat);
    if (!npwp.empty()) k.line("NPWP " + npwp);
}

void akhir(Kertas& k, const OpsiStruk& o) {
    if (o.potong)
        k.cmd(escpos::partialCut(4));
    else
        k.cmd(escpos::feed(4));
}

}  // namespace

// Only "58" gives 32 columns; "80", an empty or any other setting gives 48.
int kolomKertas(std::string_view lebar) { return lebar == "58" ? 32 : 48; }

std::string susunStruk(const StrukPenjualan& s, const OpsiStruk& o) {
    Kertas k(o.kolom);
    k.cmd(escpos::init());
    // The pulse goes right after init, and only with an original cash receipt, never a reprint.
    if (o.bukaLaci && !o.salinan && s.Metode == "TUNAI") k.cmd(escpos::drawerKick());

    kepala(k, s.NamaToko, s.Alamat, s.NPWP);
    if (o.salinan) k.cmd(escpos::bold(true)).line("SALINAN").cmd(escpos::bold(false));
    k.cmd(escpos::align(Align::Kiri));

    k.rule('-');
    k.row("No. " + s.ID, s.Waktu);
    k.row("Kasir " + s.Kasir, "Shift " + s.Shift);

    k.rule('-');
    for (const auto& it : s.Items) {
        k.line(it.Nama);
        std::string rinci = std::to_string(it.Qty) + " " + it.Satuan + " x " + angka(it.Harga);
        if (it.Disc > 0) rinci += " - disc " + angka(it.Disc);
        k.row(rinci, angka(it.Total), true);
    }

    k.rule('-');
    k.row("Subtotal", angka(s.Subtotal));
    k.row("Diskon", angka(s.Diskon));
    k.row("PPN", angka(s.PPN));
    k.rule('=');
    k.cmd(escpos::bold(true)).cmd(escpos::size(1, 2));
    k.row("TOTAL", angka(s.Total));
    k.cmd(escpos::size(1, 1)).cmd(escpos::bold(false));
    if (s.PoinKeluar > 0)
        k.row("Tukar Poin (" + angka(s.PoinKeluar) + ")", angka(std::min(kRupiahPerPoinDitukar * s.PoinKeluar, s.Total)));
    // A credit sale shows the down payment, what is still owed and its due date in place of
    // payment and change.
    if (s.CaraBayar == "KREDIT") {
        k.row("DP (" + s.Metode + ")", angka(s.Bayar));
        k.row("Sisa Piutang", angka(s.Sisa));
        k.row("Jatuh Tempo", s.JatuhTempo);
    } else {
        k.row("Bayar (" + s.Metode + ")", angka(s.Bayar));
        k.row("Kembali", angka(s.Kembali));
    }

    k.rule('-');
    k.cmd(escpos::align(Align::Tengah));
    k.line("Terima kasih telah berbelanja");
    k.line("di " + s.NamaToko);
    k.line("Barang yang sudah dibeli tidak");
    k.line("dapat ditukar / dikembalikan");
    k.cmd(escpos::feed(1));
    // The QR size argument is 6 from 48 columns up and 4 on narrower paper.
    k.cmd(escpos::qr(s.ID, o.kolom >= 48 ? 6 : 4));
    k.line(s.ID);
    k.cmd(escpos::align(Align::Kiri));
    akhir(k, o);
    return k.take();
}

std::string halamanTes(const std::string& namaPrinter, const OpsiStruk& o) {
    Kertas k(o.kolom);
    k.cmd(escpos::init()).cmd(escpos::align(Align::Tengah)).cmd(escpos::size(2, 2)).cmd(escpos::bold(true));
    k.line("TES CETAK", k.width() / 2);
    k.cmd(escpos::size(1, 1)).cmd(escpos::bold(false));
    k.line(namaPrinter);
    // The paper width is read back from the columns: 32 prints as 58 mm, anything else as 80 mm.
    k.line("Kertas " + std::to_string(o.kolom == 32 ? 58 : 80) + " mm, " + std::to_string(o.kolom) + " kolom");
    k.cmd(escpos::align(Align::Kiri)).rule('-');
    k.line("Huruf: ÀÉÎÕÜ àéîõü ñ ç ß € ½ °");
    k.rule('-');
    k.cmd(escpos::align(Align::Tengah)).line("Printer siap dipakai").cmd(escpos::align(Align::Kiri));
    akhir(k, o);
    return k.take();
}

}  // namespace kel
