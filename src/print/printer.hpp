#pragma once
// Where the receipt printer is and how bytes reach it: a CUPS queue (the job sent raw), a device
// file (/dev/usb/lp0) or a network printer (host:port, 9100 when no port is given). Every send runs
// on a thread of its own under a time limit, one job at a time, so a printer that is off, out of
// paper or unplugged answers with an error in a few seconds and never holds up its caller.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"

namespace kel {

struct Sambungan {
    enum class Jenis { Kosong, Cups, Berkas, Jaringan };
    Jenis jenis = Jenis::Kosong;
    std::string tujuan;  // queue name, device path or host
    int port = 9100;     // network printers only
};

// The connection setting: "cups:QUEUE", a path starting with "/", or "host[:port]"; empty for none.
Result<Sambungan> bacaSambungan(std::string_view teks);
// The connection as the user wrote it, for messages.
std::string teksSambungan(const Sambungan& s);

// Sends one job; a network printer must answer its paper status before the job and a status request
// after it, so a printer that accepts a connection and never reads is found out.
Result<void> kirimKePrinter(const Sambungan& s, const std::string& data, std::chrono::milliseconds batas);

// Whether the printer answers now: a CUPS queue that exists and is not stopped, a network printer
// that takes a connection within one second, a device file that opens for writing.
Result<void> periksaPrinter(const Sambungan& s);

// The queues the local CUPS server knows (empty when there is none).
std::vector<std::string> antreanCups();

// The printer as the page shows it.
struct KeadaanPrinter {
    std::string Nama;       // the printer's name setting
    std::string Sambungan;  // the connection setting, empty when none is set
    bool Terpasang = false;  // a connection is set
    bool Siap = false;       // the printer answered just now
    std::string Pesan;       // why it did not
    KEL_FIELDS(KeadaanPrinter, F("nama", &KeadaanPrinter::Nama), F("sambungan", &KeadaanPrinter::Sambungan),
               F("terpasang", &KeadaanPrinter::Terpasang), F("siap", &KeadaanPrinter::Siap),
               F("pesan", &KeadaanPrinter::Pesan))
};

}  // namespace kel
