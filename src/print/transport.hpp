#pragma once
// The ways to a printer that differ between systems (printer.cpp holds the rest): a device (a
// device file on Linux, a serial or parallel port or a file on Windows) and the system's print
// queue (CUPS on Linux, the spooler on Windows). Each system's file implements them for its own
// kinds and refuses the other system's kind with a message that says so.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "print/printer.hpp"

namespace kel::transport {

using Clock = std::chrono::steady_clock;

// "printer X <what> (batas waktu habis)"
std::string batasHabis(const Sambungan& s, std::string_view apa);

Result<void> kirimPerangkat(const Sambungan& s, const std::string& data, Clock::time_point deadline);
Result<void> periksaPerangkat(const Sambungan& s);
// Whether a device may be saved as the printer (see periksaSambunganDisimpan).
Result<void> periksaPerangkatDisimpan(const Sambungan& s);
// A raw job, the bytes passed to the printer untouched.
Result<void> kirimAntrean(const Sambungan& s, const std::string& data);
Result<void> periksaAntrean(const Sambungan& s);
std::vector<std::string> daftarAntrean();
std::string jenisAntrean();

}  // namespace kel::transport
