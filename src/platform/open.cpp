// Opening a file or a folder with the desktop's own program for it. On Linux that is xdg-open,
// started without a shell from an argument vector; on Windows the shell's association
// (ShellExecuteExW, the file type's default verb): a PDF in the PDF reader, a workbook in the
// spreadsheet program, a folder in Explorer. Tests put a program of theirs in its place, which is
// started with the path as its one argument. A thread waits for every program started here, so none
// lingers as a zombie and tests can wait until all of them have ended.
#include "platform/open.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "platform/process.hpp"
#include "platform/wide.hpp"
#else
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

#include "platform/platform.hpp"

namespace kel::platform {

namespace {

std::mutex mu;
std::condition_variable cv;
int running = 0;
std::string testOpener;  // empty: the desktop's own

// Runs `wait` on a thread of its own, counted until it returns.
void waitInBackground(std::function<void()> wait) {
    {
        std::lock_guard lk(mu);
        ++running;
    }
    std::thread([wait = std::move(wait)] {
        wait();
        std::lock_guard lk(mu);
        --running;
        cv.notify_all();
    }).detach();
}

#ifdef _WIN32

Result<void> startOpener(const std::string& program, const std::string& path) {
    if (!isNonFolder(program)) return fail("fork/exec " + program + ": file tidak ditemukan");
    waitInBackground([program, path] { (void)runProcess({program, {path}, {}, -1}); });
    return {};
}

Result<void> openWithShell(const std::string& path) {
    // The association's handlers may be COM objects: this thread joins an apartment for the call,
    // as ShellExecuteExW asks.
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

#else

Result<void> startOpener(const std::string& program, const std::string& path) {
    // The path travels as one argument of its own: no shell ever reads it.
    std::vector<std::string> argv{program, path};
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, cargv.data(), environ);
    if (rc != 0) return fail(errnoText(rc));
    waitInBackground([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    return {};
}

Result<void> openWithShell(const std::string& path) { return startOpener("xdg-open", path); }

#endif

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
    return program.empty() ? openWithShell(path) : startOpener(program, path);
}

}  // namespace kel::platform
