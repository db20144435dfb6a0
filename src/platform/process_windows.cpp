// Child processes on Windows: CreateProcessW with a command line quoted the way the C runtime of
// the child splits it again, our environment plus the caller's variables as a UTF-16 block, and
// exactly the three standard handles inherited. Every child is put into one job object that ends
// its processes when the job's last handle closes, which Windows does when this program ends in any
// way (killed included): the shop's database server never outlives the program that started it.
#include "platform/process.hpp"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "platform/platform.hpp"
#include "platform/wide.hpp"

namespace kel::platform {

namespace {

constexpr size_t kMaxStderr = 1 << 20;

// Closes a Windows handle when it goes out of scope.
struct OwnedHandle {
    HANDLE h = nullptr;
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE x) : h(x == INVALID_HANDLE_VALUE ? nullptr : x) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() {
        if (h) ::CloseHandle(h);
    }
};

Error lastError(const std::string& what) { return Error{what + ": " + windowsErrorText(::GetLastError())}; }

// The job every child joins; created once, its handle kept until the program ends.
HANDLE childJob() {
    static HANDLE job = [] {
        HANDLE j = ::CreateJobObjectW(nullptr, nullptr);
        if (j) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
            info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            ::SetInformationJobObject(j, JobObjectExtendedLimitInformation, &info, sizeof info);
        }
        return j;
    }();
    return job;
}

// Processes started by startProcess, by id: their handles are kept so that the id cannot be given
// to another process while we may still ask about it or stop it.
std::mutex startedMu;
std::map<int, HANDLE> started;

HANDLE handleOf(int pid, DWORD access, bool& owned) {
    {
        std::lock_guard lk(startedMu);
        if (auto it = started.find(pid); it != started.end()) {
            owned = false;
            return it->second;
        }
    }
    owned = true;
    return ::OpenProcess(access, FALSE, static_cast<DWORD>(pid));
}

void forget(int pid) {
    std::lock_guard lk(startedMu);
    if (auto it = started.find(pid); it != started.end()) {
        ::CloseHandle(it->second);
        started.erase(it);
    }
}

// One argument as the C runtime's command-line parser reads it back: quoted when it holds a blank
// or a quote, with the backslashes before a quote (and before the closing quote) doubled.
std::wstring quoteArgument(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring commandLine(const ChildCommand& cmd) {
    std::wstring line = quoteArgument(widen(cmd.program));
    for (const auto& a : cmd.args) line += L" " + quoteArgument(widen(a));
    return line;
}

bool sameNameCI(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// Our environment without the variables the caller replaces, plus the caller's, sorted by name as
// Windows keeps it; a block of NAME=VALUE texts, each ended by a zero, the block by another.
std::wstring environmentBlock(const ChildCommand& cmd) {
    std::vector<std::wstring> entries;
    if (wchar_t* env = ::GetEnvironmentStringsW()) {
        for (const wchar_t* e = env; *e; e += wcslen(e) + 1) {
            std::wstring_view kv(e);
            // Entries such as "=C:=C:\dir" (the current folder of each drive) begin with "=".
            const size_t eq = kv.find(L'=', 1);
            const std::wstring_view name = kv.substr(0, eq);
            bool replaced = false;
            for (const auto& [k, v] : cmd.extraEnv) replaced = replaced || sameNameCI(name, widen(k));
            if (!replaced) entries.emplace_back(kv);
        }
        ::FreeEnvironmentStringsW(env);
    }
    for (const auto& [k, v] : cmd.extraEnv) entries.push_back(widen(k) + L"=" + widen(v));
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.find(L'=', 1)), b.c_str(),
                                      static_cast<int>(b.find(L'=', 1)), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const auto& e : entries) {
        block += e;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

HANDLE inheritableNul(DWORD access) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
}

// Starts the child with the three handles as its standard streams (and only those inherited),
// suspended, joins it to the job, and lets it run. The caller owns the returned process handle.
Result<HANDLE> spawn(const ChildCommand& cmd, HANDLE in, HANDLE out, HANDLE err, DWORD extraFlags) {
    std::wstring line = commandLine(cmd);
    std::wstring env = environmentBlock(cmd);
    std::vector<HANDLE> inherit{in};
    for (HANDLE h : {out, err})
        if (std::find(inherit.begin(), inherit.end(), h) == inherit.end()) inherit.push_back(h);

    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attrBuf(size);
    auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
    if (!::InitializeProcThreadAttributeList(attrs, 1, 0, &size)) return fail(lastError("fork/exec " + cmd.program));
    ::UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                inherit.size() * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = in;
    si.StartupInfo.hStdOutput = out;
    si.StartupInfo.hStdError = err;
    si.lpAttributeList = attrs;
    PROCESS_INFORMATION pi{};
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | extraFlags;
    const BOOL ok = ::CreateProcessW(widen(cmd.program).c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                                     env.data(), nullptr, &si.StartupInfo, &pi);
    const DWORD createError = ::GetLastError();
    ::DeleteProcThreadAttributeList(attrs);
    if (!ok) return fail(fmt::format("fork/exec {}: {}", cmd.program, windowsErrorText(createError)));
    ::AssignProcessToJobObject(childJob(), pi.hProcess);
    ::ResumeThread(pi.hThread);
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

bool waitEnded(HANDLE h, std::chrono::milliseconds timeout) {
    return ::WaitForSingleObject(h, static_cast<DWORD>(std::max<int64_t>(0, timeout.count()))) == WAIT_OBJECT_0;
}

}  // namespace

std::string ProcessOutcome::failureText() const {
    // An exception that ended the process shows as its status code (0xC0000005 and the like).
    if (static_cast<unsigned>(exitCode) >= 0xC0000000u) return fmt::format("exit status 0x{:08X}", static_cast<unsigned>(exitCode));
    return fmt::format("exit status {}", exitCode);
}

Result<ProcessOutcome> runProcess(const ChildCommand& cmd) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readRaw = nullptr, writeRaw = nullptr;
    if (!::CreatePipe(&readRaw, &writeRaw, &sa, 0)) return fail(lastError("pipe"));
    OwnedHandle readEnd(readRaw), writeEnd(writeRaw);
    ::SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);

    OwnedHandle in;
    if (cmd.stdinFd >= 0) {
        HANDLE src = reinterpret_cast<HANDLE>(::_get_osfhandle(cmd.stdinFd));
        HANDLE dup = nullptr;
        if (src == INVALID_HANDLE_VALUE ||
            !::DuplicateHandle(::GetCurrentProcess(), src, ::GetCurrentProcess(), &dup, 0, TRUE, DUPLICATE_SAME_ACCESS))
            return fail(lastError("stdin"));
        in.h = dup;
    } else {
        in.h = inheritableNul(GENERIC_READ);
    }
    OwnedHandle out(inheritableNul(GENERIC_WRITE));
    if (!in.h || !out.h) return fail(lastError("NUL"));

    // Console tools run without a console window of their own.
    KTRY_SET(HANDLE process, spawn(cmd, in.h, out.h, writeEnd.h, CREATE_NO_WINDOW));
    const OwnedHandle child(process);
    ::CloseHandle(writeEnd.h);
    writeEnd.h = nullptr;

    ProcessOutcome result;
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(readEnd.h, buf, sizeof buf, &n, nullptr) && n > 0) {
        const size_t room = kMaxStderr - std::min(kMaxStderr, result.stderrText.size());
        result.stderrText.append(buf, std::min<size_t>(room, n));
    }
    ::WaitForSingleObject(child.h, INFINITE);
    DWORD code = 0;
    if (!::GetExitCodeProcess(child.h, &code)) return fail(lastError("wait " + cmd.program));
    result.exitCode = static_cast<int>(code);
    return result;
}

Result<int> startProcess(const ChildCommand& cmd) {
    OwnedHandle in(inheritableNul(GENERIC_READ)), out(inheritableNul(GENERIC_WRITE));
    if (!in.h || !out.h) return fail(lastError("NUL"));
    // A process group of its own: a Ctrl+C in our console does not reach it; we stop it ourselves.
    KTRY_SET(HANDLE process, spawn(cmd, in.h, out.h, out.h, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP));
    const int pid = static_cast<int>(::GetProcessId(process));
    std::lock_guard lk(startedMu);
    started[pid] = process;
    return pid;
}

bool processRunning(int pid) {
    if (pid <= 0) return false;
    bool owned = false;
    HANDLE h = handleOf(pid, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, owned);
    if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;  // it exists, and is not ours to ask
    const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    if (owned) ::CloseHandle(h);
    if (!running && !owned) forget(pid);
    return running;
}

bool waitProcessEnd(int pid, std::chrono::milliseconds timeout) {
    bool owned = false;
    HANDLE h = handleOf(pid, SYNCHRONIZE, owned);
    if (!h) return ::GetLastError() != ERROR_ACCESS_DENIED;
    const bool ended = waitEnded(h, timeout);
    if (owned) ::CloseHandle(h);
    if (ended && !owned) forget(pid);
    return ended;
}

// Windows has no request to end that every program understands (as SIGTERM is): a program that
// listens for one of its own is asked by its caller first (requestStop), and this ends it.
bool stopProcess(int pid, std::chrono::milliseconds timeout) {
    if (!processRunning(pid)) return true;
    bool owned = false;
    HANDLE h = handleOf(pid, PROCESS_TERMINATE | SYNCHRONIZE, owned);
    if (!h) return false;
    ::TerminateProcess(h, 1);
    const bool ended = waitEnded(h, timeout);
    if (owned) ::CloseHandle(h);
    if (ended && !owned) forget(pid);
    return ended;
}

bool requestStop(const std::string& eventName) {
    HANDLE e = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, widen(eventName).c_str());
    if (!e) return false;
    const bool ok = ::SetEvent(e) != 0;
    ::CloseHandle(e);
    return ok;
}

bool isNonFolder(const std::string& path) {
    const DWORD a = ::GetFileAttributesW(widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> findInPath(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // Without an extension, the ones PATHEXT lists are tried, as the command prompt does.
    std::vector<std::string> names{name};
    if (fsPath(name).extension().empty()) {
        const std::string exts = getenvCI("PATHEXT").value_or(".COM;.EXE;.BAT;.CMD");
        size_t start = 0;
        while (start <= exts.size()) {
            const size_t end = std::min(exts.find(';', start), exts.size());
            if (end > start) names.push_back(name + exts.substr(start, end - start));
            start = end + 1;
        }
    }
    if (name.find_first_of("\\/:") != std::string::npos) {
        for (const auto& n : names)
            if (isNonFolder(n)) return n;
        return std::nullopt;
    }
    const std::string path = getenvCI("PATH").value_or("");
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(';', start), path.size());
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        for (const auto& n : names) {
            const std::string cand = pathText(fsPath(dir) / fsPath(n));
            if (isNonFolder(cand)) return cand;
        }
    }
    return std::nullopt;
}

}  // namespace kel::platform
