#pragma once
// The report document written as an XLSX workbook with one sheet "Laporan": letterhead block,
// KPIs, then every section whole (header row, rows as real numbers where the cells carry a raw
// value, TOTAL row). Not paginated.
#include <string>

#include "report/dokumen.hpp"

namespace kel {

Result<void> tulisXLS(const std::string& path, const Dokumen& d);

}  // namespace kel
