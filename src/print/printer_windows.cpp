// The ways to a printer on Windows: a printer installed in Windows, which gets the job through the
// spooler as a raw document (datatype "RAW": the spooler and the printer's driver pass the ESC/POS
// bytes on untouched), and a device: a serial or parallel port (COM3, \\.\COM10, LPT1), a shared
// printer (\\server\printer) or a file, written directly.
#include <windows.h>

#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/handle.hpp"
#include "common/text.hpp"
#include "platform/wide.hpp"
#include "print/transport.hpp"

namespace kel::transport {

namespace {

using PrinterHandle = Handle<HANDLE, [](HANDLE h) { ::ClosePrinter(h); }>;
using FileHandle = Handle<HANDLE, [](HANDLE h) { ::CloseHandle(h); }>;

std::string galat(const Sambungan& s, const char* langkah) {
    return "printer Windows " + s.tujuan + ": " + langkah + ": " + platform::windowsErrorText(::GetLastError());
}

std::unexpected<Error> bukanDiSini(const Sambungan& s) {
    return fail("antrean CUPS " + s.tujuan + " hanya ada di Linux; di Windows pakai printer Windows (windows:NAMA)");
}

Result<PrinterHandle> bukaPrinter(const Sambungan& s) {
    if (s.jenis != Sambungan::Jenis::Windows) return bukanDiSini(s);
    std::wstring nama = platform::widen(s.tujuan);
    HANDLE h = nullptr;
    if (!::OpenPrinterW(nama.data(), &h, nullptr)) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_INVALID_PRINTER_NAME) return fail("printer Windows " + s.tujuan + " tidak ditemukan");
        ::SetLastError(err);
        return fail(galat(s, "OpenPrinter"));
    }
    return PrinterHandle{h};
}

// A port name alone (COM3) is opened through the device namespace, which COM10 and above need.
std::wstring jalurPerangkat(const std::string& tujuan) {
    const bool port = !tujuan.starts_with("\\") && tujuan.find_first_of(":/") == std::string::npos;
    return platform::widen(port ? "\\\\.\\" + tujuan : tujuan);
}

Result<FileHandle> bukaPerangkat(const Sambungan& s) {
    // As on Linux, the device (or file) must be there: it is never created.
    HANDLE h = ::CreateFileW(jalurPerangkat(s.tujuan).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return fail("printer " + s.tujuan + " tidak bisa dibuka: " + platform::windowsErrorText(::GetLastError()));
    return FileHandle{h};
}

}  // namespace

Result<void> kirimPerangkat(const Sambungan& s, const std::string& data, Clock::time_point deadline) {
    KTRY_SET(const FileHandle f, bukaPerangkat(s));
    // A serial port waits for the printer without end unless told otherwise: the write may take
    // the job's remaining time and no more.
    if (DCB dcb{}; ::GetCommState(f.get(), &dcb)) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        COMMTIMEOUTS t{};
        t.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max<long long>(1, ms));
        ::SetCommTimeouts(f.get(), &t);
    }
    size_t off = 0;
    while (off < data.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - off, 1u << 20));
        if (!::WriteFile(f.get(), data.data() + off, chunk, &written, nullptr))
            return fail("printer " + teksSambungan(s) + " gagal menerima data: " + platform::windowsErrorText(::GetLastError()));
        if (written == 0) return fail(batasHabis(s, "tidak menerima data"));
        off += written;
    }
    return {};
}

// A port, a printer share or a file: each is a way to a printer on Windows, saved as it is.
Result<void> periksaPerangkatDisimpan(const Sambungan&) { return {}; }

Result<void> periksaPerangkat(const Sambungan& s) {
    KTRY(bukaPerangkat(s));
    return {};
}

Result<void> kirimAntrean(const Sambungan& s, const std::string& data) {
    KTRY_SET(const PrinterHandle p, bukaPrinter(s));
    std::wstring judul = L"Struk Kelantra", jenis = L"RAW";
    DOC_INFO_1W doc{judul.data(), nullptr, jenis.data()};
    if (::StartDocPrinterW(p.get(), 1, reinterpret_cast<BYTE*>(&doc)) == 0) return fail(galat(s, "StartDocPrinter"));
    auto batal = [&](const char* langkah) {
        const std::string e = galat(s, langkah);
        ::EndDocPrinter(p.get());
        return fail(e);
    };
    if (!::StartPagePrinter(p.get())) return batal("StartPagePrinter");
    size_t off = 0;
    while (off < data.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - off, 1u << 20));
        if (!::WritePrinter(p.get(), const_cast<char*>(data.data() + off), chunk, &written) || written == 0)
            return batal("WritePrinter");
        off += written;
    }
    if (!::EndPagePrinter(p.get())) return batal("EndPagePrinter");
    if (!::EndDocPrinter(p.get())) return fail(galat(s, "EndDocPrinter"));
    return {};
}

Result<void> periksaAntrean(const Sambungan& s) {
    KTRY_SET(const PrinterHandle p, bukaPrinter(s));
    DWORD need = 0;
    ::GetPrinterW(p.get(), 2, nullptr, 0, &need);
    std::vector<BYTE> buf(std::max<DWORD>(need, sizeof(PRINTER_INFO_2W)));
    if (!::GetPrinterW(p.get(), 2, buf.data(), static_cast<DWORD>(buf.size()), &need)) return fail(galat(s, "GetPrinter"));
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    if ((info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) || (info->Status & PRINTER_STATUS_OFFLINE))
        return fail("printer Windows " + s.tujuan + " sedang offline");
    if (info->Status & PRINTER_STATUS_PAUSED) return fail("printer Windows " + s.tujuan + " dijeda");
    if (info->Status & PRINTER_STATUS_PAPER_OUT) return fail("kertas printer Windows " + s.tujuan + " habis");
    if (info->Status & PRINTER_STATUS_ERROR) return fail("printer Windows " + s.tujuan + " bermasalah");
    return {};
}

std::string jenisAntrean() { return "windows"; }

std::vector<std::string> daftarAntrean() {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD need = 0, count = 0;
    ::EnumPrintersW(flags, nullptr, 4, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need);
    std::vector<std::string> out;
    if (need == 0 || !::EnumPrintersW(flags, nullptr, 4, buf.data(), need, &need, &count)) return out;
    const auto* list = reinterpret_cast<const PRINTER_INFO_4W*>(buf.data());
    for (DWORD i = 0; i < count; ++i) out.push_back(platform::narrow(list[i].pPrinterName));
    return out;
}

}  // namespace kel::transport
