/*
 * Windows side of the program's start and stop. Arguments are read from the UTF-16 command line
 * and converted to UTF-8. Output is attached to the parent's console only when standard output has
 * no target. Stop requests come through a console control handler, which sets an event that
 * waitForStopRequest blocks on. catchStopRequests must run before waitForStopRequest, because the
 * wait uses the event it creates.
 */
#include "platform/program.hpp"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "platform/wide.hpp"

namespace kel::platform {

namespace {

HANDLE stopEvent = nullptr;

// The system calls this on a thread of its own for each console event. Returning TRUE marks the
// five listed kinds as handled here, and FALSE passes any other kind on to the next handler.
BOOL WINAPI onConsoleEvent(DWORD kind) {
    switch (kind) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            ::SetEvent(stopEvent);
            return TRUE;
        default: return FALSE;
    }
}

bool hasStream(DWORD which) {
    const HANDLE h = ::GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE;
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
    // The C runtime's argv went through the ANSI code page; the command line itself is UTF-16.
    int n = 0;
    wchar_t** w = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> out;
    // Element 0 is the program's name, so the copy starts at index 1 to match the POSIX version's
    // argv + 1.
    for (int i = 1; i < n; ++i) out.push_back(narrow(w[i]));
    ::LocalFree(w);
    return out;
}

void useStartingConsole() {
    // Output already going somewhere (a pipe, a file, a console) stays there.
    if (!hasStream(STD_OUTPUT_HANDLE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    ::SetConsoleOutputCP(CP_UTF8);
}

Result<void> catchStopRequests() {
    // The event is manual-reset (TRUE) and starts unset. Once a request sets it, it stays set, so
    // a request that came before the wait, and every later wait, sees it.
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stopEvent || !::SetConsoleCtrlHandler(onConsoleEvent, TRUE))
        return fail("tidak bisa menangkap permintaan berhenti: " + windowsErrorText(::GetLastError()));
    return {};
}

void waitForStopRequest() { ::WaitForSingleObject(stopEvent, INFINITE); }

void ignoreComeForwardRequests() {}

}  // namespace kel::platform
