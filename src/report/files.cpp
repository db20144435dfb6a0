/*
 * Manages report files in the "laporan" folder under the data folder. pathExport creates that
 * folder and reserves a new file name stamped to the second, exclusively, and tulisEkspor writes
 * into "<path>.part", checks a minimum size, then moves the temporary over the reserved file. The
 * PDF export paginates first, and both exports start from buildDokumen through their Export entry
 * points. Opening a file always passes through amanDiFolderExport, and ListFileLaporan lists the
 * folder's PDF and XLSX files newest first.
 */
#include "report/files.hpp"

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <fmt/format.h>

#include "common/clock.hpp"
#include "common/text.hpp"
#include "db/config.hpp"
#include "platform/open.hpp"
#include "platform/platform.hpp"
#include "report/pdf.hpp"
#include "report/xlsx.hpp"

namespace fs = std::filesystem;

namespace kel {

std::string exportDir() { return platform::pathText(platform::fsPath(dataDir()) / "laporan"); }

std::string namaFileLaporan(const std::string& jenis, const std::string& ext) {
    std::string prefix = "Laporan";
    // Each check replaces the prefix, and an unknown kind keeps "Laporan"; the stamp uses local
    // time, with tm_mon shifted from 0-based to 1-based.
    if (jenis == "laporan-penjualan") prefix = "Laporan-Penjualan";
    if (jenis == "terlaris") prefix = "Produk-Terlaris";
    if (jenis == "laba-rugi") prefix = "Laba-Rugi";
    if (jenis == "wilayah") prefix = "Analisa-Wilayah";
    const std::tm t = localTm(clock::now());
    return fmt::format("{}_{:04d}{:02d}{:02d}-{:02d}{:02d}{:02d}.{}", prefix, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                       t.tm_hour, t.tm_min, t.tm_sec, ext);
}

namespace {

Result<void> buatFolderLaporan() {
    if (auto r = platform::makePrivateDir(exportDir()); !r) return fail(wrap("tidak bisa membuat folder laporan", r.error()));
    return {};
}

// Writes through a temporary name next to the target (a new file of this export's own), checks the
// size, then moves it over the target; a failed or too small file is removed with its temporary.
Result<std::string> tulisEkspor(const std::string& jenis, const std::string& ext, uintmax_t minimum,
                                const std::string& pesanGagal, const std::string& pesanKosong,
                                const std::function<Result<void>(const std::string&)>& tulis) {
    KTRY_SET(const std::string path, pathExport(jenis, ext));
    const std::string tmp = path + ".part";
    // Removing path as well deletes the empty file pathExport created, so a failed export leaves
    // no placeholder behind.
    auto gagal = [&](Error e) {
        platform::removeFile(tmp);
        platform::removeFile(path);
        return fail(std::move(e));
    };
    if (auto r = tulis(tmp); !r) return gagal(wrap(pesanGagal, r.error()));
    std::error_code ec;
    const uintmax_t size = fs::file_size(platform::fsPath(tmp), ec);
    // A size that cannot be read counts as empty; callers demand 400 bytes for PDF and 800 for
    // XLSX.
    if (ec || size < minimum) return gagal(Error{pesanKosong});
    if (auto r = platform::replaceFile(tmp, path); !r) return gagal(wrap(pesanGagal, r.error()));
    return path;
}

}  // namespace

Result<std::string> pathExport(const std::string& jenis, const std::string& ext) {
    KTRY(buatFolderLaporan());
    // Names carry the time to the second: exports in the same second get "-2", "-3", ... The file
    // is created here, exclusively, so two exporters can never be handed the same path.
    const fs::path nama = namaFileLaporan(jenis, ext);
    // The first try uses the bare name and later tries insert "-n" before the extension, so
    // "<stem>.pdf" becomes "<stem>-2.pdf"; at most 1000 names are tried.
    for (int n = 1; n <= 1000; ++n) {
        const std::string path = platform::pathText(
            platform::fsPath(exportDir()) /
            (n == 1 ? nama : fs::path(fmt::format("{}-{}{}", nama.stem().string(), n, nama.extension().string()))));
        auto fd = platform::createPrivateFile(path);
        const int err = errno;
        if (fd) return path;
        // Only "already exists" moves on to the next number; any other creation failure ends the
        // search with that error.
        if (err != EEXIST) return fail(fmt::format("tidak bisa membuat file laporan {}: {}", path, fd.error().msg));
    }
    return fail("terlalu banyak file laporan dengan nama yang sama dalam satu detik");
}

Result<std::string> amanDiFolderExport(const std::string& path) {
    static const Error luar{"file di luar folder laporan tidak boleh dibuka"};
    std::error_code ec;
    // A backslash separates folders in paths typed for the shop's Windows machines as well.
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    // fs::absolute resolves a relative path against the current working directory, and lexical
    // normalising removes "." and ".." before the containment test.
    const fs::path dir = fs::absolute(platform::fsPath(exportDir()), ec).lexically_normal();
    if (ec) return fail(ec.message());
    const fs::path abs = fs::absolute(platform::fsPath(p), ec).lexically_normal();
    if (ec) return fail(ec.message());
    auto inside = [](const fs::path& folder, const fs::path& file) {
        const fs::path rel = file.lexically_relative(folder);
        // lexically_relative yields an empty path when no relative path can be formed, for example
        // across different root names, which counts as outside; the folder itself gives "." and
        // counts as inside.
        if (rel.empty()) return false;
        const std::string r = rel.generic_string();
        return !(r == ".." || r.starts_with("../"));
    };
    if (!inside(dir, abs)) return fail(luar);
    // A link inside the folder must not lead outside it either.
    const fs::path realDir = fs::weakly_canonical(dir, ec);
    if (ec) return fail(luar);
    const fs::path realFile = fs::weakly_canonical(abs, ec);
    if (ec || !inside(realDir, realFile)) return fail(luar);
    std::string out = platform::pathText(abs);
    // A trailing separator is dropped unless the path is a bare root.
    if (out.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();
    return out;
}

Result<std::string> eksporPDF(const Dokumen& d) {
    // Pagination happens once here, and the writer gets both the document and these pages.
    const auto halaman = paginasikan(d);
    return tulisEkspor(d.Jenis, "pdf", 400, "gagal membuat PDF", "PDF kosong, laporan gagal dirender",
                       [&](const std::string& p) { return tulisPDF(p, d, halaman); });
}

Result<std::string> eksporExcel(const Dokumen& d) {
    return tulisEkspor(d.Jenis, "xlsx", 800, "gagal membuat Excel", "file Excel kosong, laporan gagal dirender",
                       [&](const std::string& p) { return tulisXLS(p, d); });
}

Result<std::string> ExportLaporanPDF(Store& s, const std::string& jenis, const std::string& dari,
                                     const std::string& sampai, int level) {
    KTRY_SET(auto d, buildDokumen(s, jenis, dari, sampai, level));
    return eksporPDF(d);
}

Result<std::string> ExportLaporanExcel(Store& s, const std::string& jenis, const std::string& dari,
                                       const std::string& sampai, int level) {
    KTRY_SET(auto d, buildDokumen(s, jenis, dari, sampai, level));
    return eksporExcel(d);
}

Result<void> BukaFile(const std::string& path) {
    KTRY_SET(const std::string abs, amanDiFolderExport(path));
    std::error_code ec;
    if (!fs::is_regular_file(platform::fsPath(abs), ec)) {
        std::string p = path;
        std::replace(p.begin(), p.end(), '\\', '/');
        // The message shows only the file name as typed, not the full path.
        return fail("file tidak ditemukan: " + platform::pathText(platform::fsPath(p).filename()));
    }
    if (auto r = platform::openWithDesktop(abs); !r) return fail(wrap("tidak bisa membuka file", r.error()));
    return {};
}

Result<void> BukaFolderLaporan() {
    KTRY(buatFolderLaporan());
    if (auto r = platform::openWithDesktop(exportDir()); !r) return fail(wrap("tidak bisa membuka folder", r.error()));
    return {};
}

Result<std::vector<FileLaporan>> ListFileLaporan() {
    std::vector<FileLaporan> out;
    const fs::path dir = platform::fsPath(exportDir());
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        // A report folder that does not exist yet gives an empty list instead of an error.
        if (ec == std::errc::no_such_file_or_directory) return out;
        return fail(ec.message());
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return fail(ec.message());
        const auto& e = *it;
        std::error_code e2;
        if (e.is_directory(e2)) continue;
        const std::string nama = platform::pathText(e.path().filename());
        const size_t dot = nama.rfind('.');
        // Directories, names without an extension and names whose extension is not ".pdf" or
        // ".xlsx" in any letter case are skipped.
        if (dot == std::string::npos || nama.find_first_of("/\\", dot) != std::string::npos) continue;
        const std::string ext = lowerASCII(nama.substr(dot));
        if (ext != ".pdf" && ext != ".xlsx") continue;
        const uintmax_t size = e.file_size(e2);
        // Entries whose size or modification time cannot be read are skipped without failing the
        // list.
        if (e2) continue;
        const auto written = e.last_write_time(e2);
        if (e2) continue;
        // The modification time is moved from the file clock to the system clock before
        // formatting.
        out.push_back({nama, platform::pathText(dir / e.path().filename()), static_cast<int64_t>(size),
                       fmtDateTime(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                           std::chrono::file_clock::to_sys(written)))});
    }
    // Waktu is "YYYY-MM-DD HH:MM:SS", so comparing strings orders by time; the stable sort keeps
    // directory order among equal times.
    std::stable_sort(out.begin(), out.end(), [](const FileLaporan& a, const FileLaporan& b) { return a.Waktu > b.Waktu; });
    return out;
}

}  // namespace kel
