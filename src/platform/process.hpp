#pragma once
// Child processes without a shell: an argument vector (on Windows one command line, quoted so that
// the child's C runtime splits it back into the same arguments), our environment plus extra
// variables (so a secret such as a password never stands on a command line), standard input from
// an open file or /dev/null, standard output discarded, standard error captured in memory. The
// child is always waited for.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace kel::platform {

struct ChildCommand {
    std::string program;                                         // full path of the executable
    std::vector<std::string> args;                               // arguments after the program name
    std::vector<std::pair<std::string, std::string>> extraEnv;   // added to (or replacing in) our own environment
    int stdinFd = -1;                                            // open file given as standard input; /dev/null when -1
};

struct ProcessOutcome {
    int exitCode = -1;   // exit status when the child exited normally, else -1
    int signal = 0;      // terminating signal, 0 when it exited normally
    std::string stderrText;

    bool ok() const { return signal == 0 && exitCode == 0; }
    // The process failure as text: "exit status N" or "signal: NAME".
    std::string failureText() const;
};

// Runs the child to its end. An error only when it could not be started; a non-zero exit is
// reported in the outcome. The caller keeps ownership of stdinFd.
Result<ProcessOutcome> runProcess(const ChildCommand& cmd);

// Starts the child in a session of its own with every standard stream on /dev/null and returns its
// process id at once; the caller stops it (stopProcess). On Windows the child belongs to a job
// that ends it when this program ends, however it ends.
Result<int> startProcess(const ChildCommand& cmd);

// True while the process runs; a child of ours that has ended is reaped here.
bool processRunning(int pid);

// Sends SIGTERM and waits up to `timeout` for the process to end; true when it has ended. Windows
// has no such request: there the process is ended at once (TerminateProcess), so a caller whose
// child can be asked to end in order asks it first (requestStop).
bool stopProcess(int pid, std::chrono::milliseconds timeout);

#ifdef _WIN32
// Waits up to `timeout` for the process to end; true when it has ended.
bool waitProcessEnd(int pid, std::chrono::milliseconds timeout);
// Sets the named event a program listens on for its own orderly end (a MariaDB server waits on
// "MySQLShutdown<pid>"); false when there is no such event.
bool requestStop(const std::string& eventName);
#endif

// Looks an executable up by name in the PATH, as the shell would; nullopt when not found.
std::optional<std::string> findInPath(const std::string& name);

// True when the path exists and is not a folder.
bool isNonFolder(const std::string& path);

}  // namespace kel::platform
