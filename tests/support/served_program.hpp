#pragma once
// Test support: the real program in browser mode (`kelantra --serve`) as a child process that a
// test can start, kill outright and start again, and a private MariaDB that can be killed the same
// way. Used where a crash must be a real one: the reliability suite and the fuzzer.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kel::test {

// A loopback port nobody listens on at the moment of asking.
int freeLoopbackPort();

// A whole-number environment variable (the long forms' durations and seeds), or `fallback`.
int envInt(const char* name, int fallback);

class ServedProgram {
public:
    struct Options {
        std::string program;   // path of kelantra
        int port = 0;          // fixed, so that clients find it again after a restart
        std::string token;     // KASIR_API_TOKEN
        std::string dataDir;   // KASIR_DATA_DIR
        std::string workDir;   // its current folder
        std::string logPath;   // standard output and error go here (appended)
        std::vector<std::pair<std::string, std::string>> env;  // further variables
        std::vector<std::string> unsetEnv;                       // variables it must not see
        std::chrono::seconds startWait{60};                      // until it answers on its port
    };
    explicit ServedProgram(Options o);
    ~ServedProgram();
    ServedProgram(const ServedProgram&) = delete;
    ServedProgram& operator=(const ServedProgram&) = delete;

    // Starts it and waits until it answers on its port; false when it ended or never answered.
    bool start();
    void kill9();  // SIGKILL, then reaped
    void stop();   // SIGTERM, then reaped
    // False once the process has ended (it is then reaped); `how` tells how it ended ("" when it
    // never ran).
    bool alive(std::string* how = nullptr);
    int port() const { return opts_.port; }

private:
    bool launch();
    void reap(int sig);  // by SIGKILL (9) or SIGTERM (15); on Windows the process is ended either way
    Options opts_;
#ifdef _WIN32
    void* process_ = nullptr;  // its process handle
#else
    pid_t pid_ = 0;
#endif
    std::string ended_;
};

// A private MariaDB in its own folder on a fixed port (scripts/mariadb.sh), which a test may kill
// with SIGKILL mid-work and start again on the same port, as after a crash (Linux only).
class KillableMariaDB {
public:
    explicit KillableMariaDB(std::string dir);
    ~KillableMariaDB();
    bool start();  // initialises the folder the first time; waits until it answers
    void kill9();  // SIGKILL the server and wait until it is gone
    int port() const { return port_; }

private:
    void end(int sig);
    std::string dir_;
    int port_ = 0;
};

}  // namespace kel::test
