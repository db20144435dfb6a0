// The served program as a child process: started with its own environment, its output appended to
// a log, killed outright or stopped; and (on Linux) a private MariaDB that can be killed the same
// way. On Windows kelantra.exe is started with CreateProcessW and ended with TerminateProcess
// (Windows has no polite request every program understands); the killable MariaDB is Linux's only:
// the suite that needs it drives a Linux server through its script.
#include "support/served_program.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>
#include <httplib.h>

#include "platform/net.hpp"
#include "platform/platform.hpp"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide.hpp"
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace kel::test {

using namespace std::chrono_literals;

int envInt(const char* name, int fallback) {
    const auto v = platform::getenvCI(name);
    return v && !v->empty() ? std::atoi(v->c_str()) : fallback;
}

int freeLoopbackPort() { return platform::freeLoopbackPort().value_or(0); }

ServedProgram::ServedProgram(Options o) : opts_(std::move(o)) {}

ServedProgram::~ServedProgram() { stop(); }

bool ServedProgram::start() {
    if (!launch()) return false;
    // Answering the page means the port is bound and the store was opened (or its error kept).
    const auto until = std::chrono::steady_clock::now() + opts_.startWait;
    while (std::chrono::steady_clock::now() < until) {
        if (!alive()) return false;
        httplib::Client c("127.0.0.1", opts_.port);
        c.set_connection_timeout(1, 0);
        c.set_read_timeout(5, 0);
        if (auto r = c.Get("/"); r && r->status == 200) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

void ServedProgram::kill9() { reap(9); }  // SIGKILL
void ServedProgram::stop() { reap(15); }  // SIGTERM

#ifdef _WIN32

bool ServedProgram::launch() {
    // The child takes our environment as it is at its start: the variables are set around it.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    auto setVar = [&](const std::string& k, const std::string& v) {
        saved.emplace_back(k, platform::getenvCI(k));
        (void)platform::setenv(k, v);
    };
    setVar("KASIR_API_TOKEN", opts_.token);
    setVar("KASIR_DATA_DIR", opts_.dataDir);
    for (const auto& [k, v] : opts_.env) setVar(k, v);
    for (const auto& k : opts_.unsetEnv) {
        saved.emplace_back(k, platform::getenvCI(k));
        (void)platform::setenv(k, std::nullopt);
    }

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE log = ::CreateFileW(platform::widen(opts_.logPath).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &sa, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = log;
    si.hStdError = log;
    PROCESS_INFORMATION pi{};
    std::wstring line = platform::widen(fmt::format("\"{}\" --serve --port {}", opts_.program, opts_.port));
    const std::wstring cwd = platform::widen(opts_.workDir);
    const BOOL ok = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                     cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
    ::CloseHandle(log);
    ::CloseHandle(nul);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) (void)platform::setenv(it->first, it->second);
    if (!ok) return false;
    ::CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    return true;
}

void ServedProgram::reap(int sig) {
    if (!process_) return;
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(process_);
    process_ = nullptr;
    ended_ = fmt::format("signal {}", sig);
}

bool ServedProgram::alive(std::string* how) {
    if (process_) {
        if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) return true;
        DWORD code = 0;
        ::GetExitCodeProcess(process_, &code);
        ended_ = fmt::format("exit status {}", code);
        ::CloseHandle(process_);
        process_ = nullptr;
    }
    if (how) *how = ended_;
    return false;
}

#else

bool ServedProgram::launch() {
    std::vector<std::string> envs;
    for (char** e = environ; e && *e; ++e) envs.emplace_back(*e);
    auto setVar = [&](const std::string& k, const std::string& v) {
        std::erase_if(envs, [&](const std::string& e) { return e.rfind(k + "=", 0) == 0; });
        envs.push_back(k + "=" + v);
    };
    setVar("KASIR_API_TOKEN", opts_.token);
    setVar("KASIR_DATA_DIR", opts_.dataDir);
    for (const auto& [k, v] : opts_.env) setVar(k, v);
    for (const auto& k : opts_.unsetEnv)
        std::erase_if(envs, [&](const std::string& e) { return e.rfind(k + "=", 0) == 0; });
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string portText = std::to_string(opts_.port);
    std::vector<std::string> args = {opts_.program, "--serve", "--port", portText};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, opts_.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (!opts_.workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, opts_.workDir.c_str());
    const int rc = ::posix_spawn(&pid_, opts_.program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        pid_ = 0;
        return false;
    }
    return true;
}

void ServedProgram::reap(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = fmt::format("signal {}", sig);
    pid_ = 0;
}

bool ServedProgram::alive(std::string* how) {
    if (pid_ > 0) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) return true;
        ended_ = WIFSIGNALED(status) ? fmt::format("signal {}", WTERMSIG(status))
                                     : fmt::format("exit status {}", WEXITSTATUS(status));
        pid_ = 0;
    }
    if (how) *how = ended_;
    return false;
}

namespace {

std::string script(const char* name) { return std::string(KEL_SOURCE_DIR) + "/scripts/" + name; }

int runScript(const std::string& cmd, std::string* out) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out->append(buf, n);
    return ::pclose(p);
}

}  // namespace

// The server is started in the background by the script, which then ends. This process becomes
// the adopter of such orphans, so that a killed server is reaped here and does not linger as a
// zombie that still looks alive (not every container's first process reaps orphans).
KillableMariaDB::KillableMariaDB(std::string dir) : dir_(std::move(dir)), port_(freeLoopbackPort()) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

KillableMariaDB::~KillableMariaDB() { end(SIGTERM); }

bool KillableMariaDB::start() {
    std::string out;
    int rc = runScript(fmt::format("MARIADB_PORT={} '{}' start '{}' 2>&1", port_, script("mariadb.sh"), dir_), &out);
    return rc == 0 && std::atoi(out.c_str()) == port_;
}

void KillableMariaDB::kill9() { end(SIGKILL); }

void KillableMariaDB::end(int sig) {
    std::ifstream in(dir_ + "/mysqld.pid");
    pid_t pid = 0;
    if (!(in >> pid) || pid <= 0) return;
    if (::kill(pid, sig) != 0) return;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r == pid) return;
    // Not adopted here after all: wait until it is gone.
    for (int i = 0; i < 3000 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(10ms);
}

#endif

}  // namespace kel::test
