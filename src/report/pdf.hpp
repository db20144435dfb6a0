#pragma once
// The paginated report document drawn into a PDF file (A4 portrait, core Helvetica): every page
// repeats the letterhead and the KPI band, then draws its section pieces and a footer.
#include <string>
#include <vector>

#include "report/dokumen.hpp"

namespace kel {

// Writes and closes the file; the writer's first error is returned.
Result<void> tulisPDF(const std::string& path, const Dokumen& d, const std::vector<HalamanDok>& halaman);

// UTF-8 text in the single-byte code page of the core fonts (Windows-1252); characters outside it
// become "?".
std::string keCP1252(const std::string& utf8);

}  // namespace kel
