// The page's receipt printer operations: print a stored sale (or a copy of it), print a test page,
// tell whether the printer answers, and list the system's print queues to choose from (CUPS on
// Linux, the printers of the spooler on Windows) with the kind of queue they are. The receipt is
// built here from the stored sale, never from what the page holds.
#include "app/operations.hpp"
#include "common/text.hpp"
#include "print/printer.hpp"
#include "print/struk.hpp"
#include "store/struk.hpp"

namespace kel {

namespace {

using namespace std::chrono_literals;

// How long a print job may take before its caller hears that the printer does not answer.
constexpr auto kBatasCetak = 5s;

// The printer's name as the shop knows it, when none is set.
constexpr const char* kPrinterBawaan = "EPSON TM-T82";

struct SetelanPrinter {
    std::string nama;
    std::string sambunganTeks;
    OpsiStruk opsi;
};

// The printer settings: `printer` (name), `printer_lebar` ("58"/"80"), `printer_autocut` ("1" when
// empty), `printer_sambungan` (where it is) and `printer_laci` ("1": open the drawer for cash).
SetelanPrinter bacaSetelan(Store& s) {
    SetelanPrinter p;
    p.nama = trim(s.Setting("printer"));
    if (p.nama.empty()) p.nama = kPrinterBawaan;
    p.sambunganTeks = trim(s.Setting("printer_sambungan"));
    p.opsi.kolom = kolomKertas(trim(s.Setting("printer_lebar")));
    p.opsi.potong = trim(s.Setting("printer_autocut")) != "0";
    p.opsi.bukaLaci = trim(s.Setting("printer_laci")) == "1";
    return p;
}

// The configured connection; an error when none is set or it cannot be read.
Result<Sambungan> sambunganTerpasang(const SetelanPrinter& p) {
    KTRY_SET(Sambungan sb, bacaSambungan(p.sambunganTeks));
    if (sb.jenis == Sambungan::Jenis::Kosong) return fail("printer belum diatur: isi Sambungan di layar Printer");
    return sb;
}

Result<void> CetakStruk(App& a, const std::string& id, bool salinan) {
    KTRY_SET(auto s, a.db());
    SetelanPrinter p = bacaSetelan(*s);
    KTRY_SET(Sambungan sb, sambunganTerpasang(p));
    KTRY_SET(auto struk, BacaStruk(*s, trim(id)));
    if (!struk) return fail("penjualan tidak ditemukan");
    p.opsi.salinan = salinan;
    return sendToPrinter(sb, susunStruk(*struk, p.opsi), kBatasCetak);
}

Result<std::string> CetakTes(App& a) {
    KTRY_SET(auto s, a.db());
    SetelanPrinter p = bacaSetelan(*s);
    KTRY_SET(Sambungan sb, sambunganTerpasang(p));
    KTRY(sendToPrinter(sb, halamanTes(p.nama, p.opsi), kBatasCetak));
    return "Halaman tes tercetak di " + p.nama + " (" + teksSambungan(sb) + ").";
}

KeadaanPrinter StatusPrinter(App& a) {
    KeadaanPrinter k;
    k.Nama = kPrinterBawaan;
    auto s = a.db();
    if (!s) {
        k.Pesan = s.error().msg;
        return k;
    }
    SetelanPrinter p = bacaSetelan(**s);
    k.Nama = p.nama;
    k.Sambungan = p.sambunganTeks;
    auto sb = sambunganTerpasang(p);
    if (!sb) {
        k.Pesan = sb.error().msg;
        return k;
    }
    k.Terpasang = true;
    auto r = periksaPrinter(*sb);
    k.Siap = r.has_value();
    if (!r) k.Pesan = r.error().msg;
    return k;
}

}  // namespace

void registerPrintOps(Dispatcher& d) {
    d.op("CetakStruk", {"id", "salinan"}, CetakStruk);
    d.op("CetakTes", CetakTes);
    d.op("StatusPrinter", StatusPrinter);
    d.op("DaftarPrinterCups", [](App&) { return daftarAntrean(); });
    d.op("JenisAntreanPrinter", [](App&) { return jenisAntrean(); });
}

}  // namespace kel
