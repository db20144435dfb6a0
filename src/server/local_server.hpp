#pragma once
// The shop's own MariaDB server: a private server in the data folder (DATA/mysql, with its data in
// DATA/mysql/data), which the program prepares on its first start, starts whenever it starts and
// stops when it ends. A database named by the environment or a config.json that points elsewhere is
// used as it is and never started or stopped.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/result.hpp"

namespace kel {

// Receives one Indonesian line per step, as the step begins.
using Progress = std::function<void(const std::string&)>;

// A running own server; destroying it stops the server.
class LocalServer {
public:
    LocalServer(std::string dir, int pid, int port) : dir_(std::move(dir)), pid_(pid), port_(port) {}
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    int pid() const { return pid_; }
    // The server's error log and data folder, for what the user reads.
    std::string logPath() const;

    // Watches the server from now on (a thread of its own, ended by the destructor): when it ends
    // by itself it is started again on the same data and port, trying again with longer pauses
    // while it fails. `kabar` hears one Indonesian line per event, `pulih` is called once it answers
    // again (both on the watcher's thread).
    void jaga(Progress kabar, std::function<void()> pulih);
    // Ends the watching (a restart under way is abandoned); the server itself keeps running.
    void lepasJaga();

private:
    void watch();

    std::string dir_;
    std::atomic<int> pid_;
    int port_;
    Progress kabar_;
    std::function<void()> pulih_;
    std::thread watcher_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::atomic<bool> stopWatching_{false};  // the same, for a start under way
};

// Prepares (on the first start) and starts the own server when this start uses it; nullptr when
// the database is another server. On the first start it initialises DATA/mysql, starts the server,
// provisions it (the same steps as --provision-local-db) and writes config.json. A server left
// running by an earlier start that was killed is taken over; a stale pid file is ignored.
Result<std::unique_ptr<LocalServer>> startOwnServer(const Progress& progress);

// What the user reads when startOwnServer failed: the error and what to do about it.
std::string ownServerFailureText(const Error& e);

}  // namespace kel
