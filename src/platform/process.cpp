/*
 * POSIX child processes through posix_spawn, without a shell. SpawnVectors builds argv and envp
 * from a ChildCommand. runProcess and startProcess both hand those vectors to posix_spawn along
 * with file actions that set up the standard streams. runProcess captures standard error through a
 * pipe up to a cap and then waits for the child. startProcess detaches the child into its own
 * session and returns its pid, which processRunning and stopProcess later poll, reap and signal.
 * findInPath resolves a bare name against PATH.
 */
#include "platform/process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/platform.hpp"

extern char** environ;

namespace kel::platform {

namespace {

// Standard error beyond this is read and dropped, so a chatty child cannot exhaust memory.
constexpr size_t kMaxStderr = 1 << 20;

}  // namespace

std::string ProcessOutcome::failureText() const {
    // A signal takes precedence; in that case exitCode is still -1.
    if (signal != 0) return fmt::format("signal: {}", strsignal(signal));
    return fmt::format("exit status {}", exitCode);
}

namespace {

// The argument and environment vectors of a child: our environment, minus any variable the caller
// replaces, plus the caller's.
struct SpawnVectors {
    // The strings own the text and envp/argv point into them, so neither store may grow once the
    // pointers are taken.
    std::vector<std::string> envStore, argStore;
    std::vector<char*> envp, argv;

    explicit SpawnVectors(const ChildCommand& cmd) {
        for (char** e = environ; e && *e; ++e) {
            std::string_view kv(*e);
            auto eq = kv.find('=');
            // An entry without '=' gives npos, and then the whole entry counts as the name.
            std::string_view name = kv.substr(0, eq);
            bool replaced = false;
            // Names compare exactly: a caller's HOME replaces HOME but not home.
            for (const auto& [k, v] : cmd.extraEnv) replaced = replaced || name == k;
            if (!replaced) envStore.emplace_back(kv);
        }
        // The caller's pairs follow in their own order; a name given twice in extraEnv appears
        // twice.
        for (const auto& [k, v] : cmd.extraEnv) envStore.push_back(k + "=" + v);
        for (auto& s : envStore) envp.push_back(s.data());
        envp.push_back(nullptr);
        // argv[0] is the program path itself, followed by cmd.args.
        argStore.push_back(cmd.program);
        argStore.insert(argStore.end(), cmd.args.begin(), cmd.args.end());
        for (auto& s : argStore) argv.push_back(s.data());
        argv.push_back(nullptr);
    }
};

}  // namespace

Result<ProcessOutcome> runProcess(const ChildCommand& cmd) {
    SpawnVectors v(cmd);
    int pipefd[2];
    // Both ends are close-on-exec; the child still gets the write end because dup2 onto descriptor
    // 2 clears that flag on the copy.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return fail(fmt::format("pipe: {}", errnoText(errno)));
    Fd readEnd{pipefd[0]}, writeEnd{pipefd[1]};

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The file actions are destroyed on every return, the spawn failure included.
    const Handle<posix_spawn_file_actions_t*, posix_spawn_file_actions_destroy> actions{&fa};
    if (cmd.stdinFd >= 0) {
        // The caller's descriptor becomes standard input as it is and is not closed here.
        posix_spawn_file_actions_adddup2(&fa, cmd.stdinFd, 0);
    } else {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, writeEnd.get(), 2);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, cmd.program.c_str(), &fa, nullptr, v.argv.data(), v.envp.data());
    // posix_spawn returns the error number rather than setting errno.
    if (rc != 0) return fail(fmt::format("fork/exec {}: {}", cmd.program, errnoText(rc)));
    // Our copy of the write end must be closed, or read would never see end of file and the loop
    // below would not end.
    writeEnd.reset();

    ProcessOutcome out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(readEnd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // room falls to 0 at the cap: holding 1 048 000 bytes, only 576 of a 4096-byte read are
        // kept. Reading continues, so the child never blocks on a full pipe.
        size_t room = kMaxStderr - std::min(kMaxStderr, out.stderrText.size());
        out.stderrText.append(buf, std::min(room, static_cast<size_t>(n)));
    }
    int status = 0;
    // The wait comes only after the pipe is drained; EINTR restarts it.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(fmt::format("wait {}: {}", cmd.program, errnoText(errno)));
    }
    if (WIFEXITED(status)) {
        out.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Ended by a signal: exitCode stays -1 and signal holds the number.
        out.signal = WTERMSIG(status);
    }
    return out;
}

Result<int> startProcess(const ChildCommand& cmd) {
    SpawnVectors v(cmd);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const Handle<posix_spawn_file_actions_t*, posix_spawn_file_actions_destroy> actions{&fa};
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    const Handle<posix_spawnattr_t*, posix_spawnattr_destroy> attrs{&attr};
    // A session of its own: a Ctrl+C in the terminal reaches only us, and we stop the child ourselves.
    // Signals we block or ignore are not passed on: the child must be able to receive SIGTERM.
    sigset_t none, stops;
    // The empty mask unblocks every signal in the child, and these four start with their default
    // action even where we catch or ignore them.
    sigemptyset(&none);
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGHUP}) sigaddset(&stops, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &stops);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, cmd.program.c_str(), &fa, &attr, v.argv.data(), v.envp.data());
    if (rc != 0) return fail(fmt::format("fork/exec {}: {}", cmd.program, errnoText(rc)));
    // The child is not waited for here; processRunning reaps it once it has ended.
    return static_cast<int>(pid);
}

bool processRunning(int pid) {
    if (pid <= 0) return false;
    // A child of ours that has ended is reaped here; another process is only asked about.
    int status = 0;
    // WNOHANG returns the pid only for a child of ours that has exited, reaping it; for any other
    // pid kill decides.
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    // Signal 0 only tests for existence; EPERM means the process exists but belongs to another
    // user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool stopProcess(int pid, std::chrono::milliseconds timeout) {
    if (!processRunning(pid)) return true;
    ::kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (!processRunning(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // On timeout the process is left running; what happens next is up to the caller.
    return false;
}

bool isNonFolder(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a file counts as a non-folder.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> findInPath(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // A name holding a slash is a path and is checked as given, not searched for.
    if (name.find('/') != std::string::npos) {
        if (isNonFolder(name) && ::access(name.c_str(), X_OK) == 0) return name;
        return std::nullopt;
    }
    auto path = getenvCI("PATH");
    if (!path) return std::nullopt;
    size_t start = 0;
    // The <= lets a trailing ':' yield a last empty entry: for "/bin:" the folders tried are /bin
    // and then ".".
    while (start <= path->size()) {
        size_t end = path->find(':', start);
        if (end == std::string::npos) end = path->size();
        std::string dir = path->substr(start, end - start);
        if (dir.empty()) dir = ".";  // an empty entry means the current folder
        std::string cand = dir + "/" + name;
        if (isNonFolder(cand) && ::access(cand.c_str(), X_OK) == 0) return cand;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace kel::platform
