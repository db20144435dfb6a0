// Opening a file or a folder on Windows: the shell's own association (ShellExecuteW, the verb the
// file type names as its default), which shows a PDF in the PDF reader, a workbook in the
// spreadsheet program and a folder in Explorer. Tests put a program of theirs in its place, which
// is started with the path as its one argument and waited for on a thread of its own.
#include "platform/open.hpp"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/process.hpp"
#include "platform/wide.hpp"

namespace kel::platform {

namespace {

std::mutex mu;
std::condition_variable cv;
int running = 0;
std::string testOpener;

}  // namespace

void setOpenerForTest(const std::string& program) {
    std::lock_guard lk(mu);
    testOpener = program;
}

void waitOpenersForTest() {
    std::unique_lock lk(mu);
    cv.wait(lk, [] { return running == 0; });
}

Result<void> openWithDesktop(const std::string& path) {
    std::string program;
    {
        std::lock_guard lk(mu);
        program = testOpener;
    }
    if (!program.empty()) {
        if (!isNonFolder(program)) return fail("fork/exec " + program + ": file tidak ditemukan");
        {
            std::lock_guard lk(mu);
            ++running;
        }
        std::thread([program, path] {
            (void)runProcess({program, {path}, {}, -1});
            std::lock_guard lk(mu);
            --running;
            cv.notify_all();
        }).detach();
        return {};
    }
    // The shell's association handlers may be COM objects: this thread joins an apartment for the
    // call, as ShellExecuteExW asks.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring file = widen(path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool ok = ::ShellExecuteExW(&info) != 0;
    const DWORD err = ::GetLastError();
    if (SUCCEEDED(com)) ::CoUninitialize();
    if (!ok) return fail(windowsErrorText(err));
    return {};
}

}  // namespace kel::platform
