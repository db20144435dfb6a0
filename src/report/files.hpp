#pragma once
// Report files: the report folder under the data folder, export file names, PDF and XLSX exports
// with their size checks, listing the folder, and opening a file or the folder on the desktop
// (only files inside the report folder may be opened).
#include <cstdint>
#include <string>
#include <vector>

#include "common/record.hpp"
#include "report/dokumen.hpp"

namespace kel {

struct FileLaporan {
    std::string Nama, Path;
    int64_t Size = 0;
    std::string Waktu;  // last modification, local YYYY-MM-DD HH:MM:SS
    KEL_FIELDS(FileLaporan, F("nama", &FileLaporan::Nama), F("path", &FileLaporan::Path), F("size", &FileLaporan::Size),
               F("waktu", &FileLaporan::Waktu))
};

// <data folder>/laporan, recomputed on every use.
std::string exportDir();
// "<prefix>_<YYYYMMDD-HHMMSS>.<ext>" with the prefix of the report kind.
std::string namaFileLaporan(const std::string& jenis, const std::string& ext);
// Creates the report folder and a new, empty, owner-only export file of its own (with "-2", "-3",
// ... after the time when an export of the same second has the name already); its full path.
Result<std::string> pathExport(const std::string& jenis, const std::string& ext);
// The absolute path when it lies inside the report folder (the folder itself included), else the
// refusal "file di luar folder laporan tidak boleh dibuka".
Result<std::string> amanDiFolderExport(const std::string& path);

// Paginates and writes the document as PDF / XLSX into the report folder; the full path.
Result<std::string> eksporPDF(const Dokumen& d);
Result<std::string> eksporExcel(const Dokumen& d);

// The document of a report kind written as PDF / XLSX; the full path.
Result<std::string> ExportLaporanPDF(Store& s, const std::string& jenis, const std::string& dari,
                                     const std::string& sampai, int level);
Result<std::string> ExportLaporanExcel(Store& s, const std::string& jenis, const std::string& dari,
                                       const std::string& sampai, int level);
Result<void> BukaFile(const std::string& path);
Result<void> BukaFolderLaporan();
Result<std::vector<FileLaporan>> ListFileLaporan();

}  // namespace kel
