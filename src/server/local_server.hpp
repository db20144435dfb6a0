#pragma once
// The shop's own MariaDB server: a private server in the data folder (DATA/mysql, with its data in
// DATA/mysql/data), which the program prepares on its first start, starts whenever it starts and
// stops when it ends. A database named by the environment or a config.json that points elsewhere is
// used as it is and never started or stopped.
#include <functional>
#include <memory>
#include <string>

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

private:
    std::string dir_;
    int pid_;
    int port_;
};

// Prepares (on the first start) and starts the own server when this start uses it; nullptr when
// the database is another server. On the first start it initialises DATA/mysql, starts the server,
// provisions it (the same steps as --provision-local-db) and writes config.json. A server left
// running by an earlier start that was killed is taken over; a stale pid file is ignored.
Result<std::unique_ptr<LocalServer>> startOwnServer(const Progress& progress);

// What the user reads when startOwnServer failed: the error and what to do about it.
std::string ownServerFailureText(const Error& e);

}  // namespace kel
