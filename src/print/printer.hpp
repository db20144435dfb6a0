#pragma once
// Where the receipt printer is and how bytes reach it: the system's print queue (a CUPS queue on
// Linux, a printer of the Windows spooler on Windows; the job sent raw), a device (a device file
// such as /dev/usb/lp0; on Windows a port such as COM3, \\.\COM10 or LPT1, or a file) or a network
// printer (host:port, 9100 when no port is given). Every send runs on a thread of its own under a
// time limit, one job at a time, so a printer that is off, out of paper or unplugged answers with
// an error in a few seconds and never holds up its caller.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/record.hpp"
#include "common/result.hpp"

namespace kel {

struct Sambungan {
    enum class Jenis { Kosong, Cups, Windows, Berkas, Jaringan };
    Jenis jenis = Jenis::Kosong;
    std::string tujuan;  // queue or printer name, device path or host
    int port = 9100;     // network printers only
};

// The connection setting: "cups:QUEUE", "windows:PRINTER", a device ("/dev/usb/lp0", "COM3",
// "\\.\COM10", "\\server\printer", "D:\\struk.prn"), or "host[:port]"; empty for none. Each
// system sends only to its own queue kind.
Result<Sambungan> bacaSambungan(std::string_view teks);
// A connection fit to be saved: it reads (bacaSambungan), and a device is one this system prints
// to. On Linux a device path must name a character device (a printer port such as /dev/usb/lp0 or
// /dev/ttyUSB0), or a device file under /dev/ that is not there now (a printer unplugged while it
// is set up); a regular file, a folder or a pipe is refused, since printing would write into it.
Result<void> periksaSambunganDisimpan(std::string_view teks);
// The connection as the user wrote it, for messages.
std::string teksSambungan(const Sambungan& s);

// Sends one job; a network printer must answer its paper status before the job and a status request
// after it, so a printer that accepts a connection and never reads is found out.
Result<void> sendToPrinter(const Sambungan& s, const std::string& data, std::chrono::milliseconds batas);

// Whether the printer answers now: a queue that exists and is not stopped (or offline), a network
// printer that takes a connection within one second, a device that opens for writing.
Result<void> periksaPrinter(const Sambungan& s);

// The system's print queues: those the local CUPS server knows, or the printers installed in
// Windows (empty when there are none).
std::vector<std::string> daftarAntrean();
// The kind of print queue this system has, as the connection setting names it: "cups" or "windows".
std::string jenisAntrean();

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
