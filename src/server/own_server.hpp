#pragma once
// What the shop's own server needs on every system (local_server.cpp on Linux,
// local_server_windows.cpp on Windows): its built-in options, the small files kept beside its data,
// its provisioning on the first start, whether this start uses the own server at all, and starting
// it again after it died.
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "db/config.hpp"
#include "server/local_server.hpp"

namespace kel::own {

// The server's options, built in from src/server/local_server.options.
const std::vector<std::string>& options();

std::string readFirstLine(const std::filesystem::path& p);
Result<void> writeText(const std::filesystem::path& p, const std::string& text);
// The last lines of the server's error log, for a failure text.
std::string logTail(const std::filesystem::path& log);

// Whether config.json names the own server: its application account on this machine, with the
// server's data folder and recovery file in place.
bool configNamesOwnServer(const Config& cfg, const std::filesystem::path& dir);

// Once the server runs: on the first start the shop's database and the program's account are made
// on it and config.json is written (provisionLocalDB); on a later start config.json follows the
// server to another port when the old one was taken.
Result<void> provisionOrFollow(bool firstStart, Config cfg, int port, const std::filesystem::path& dir,
                               const std::filesystem::path& data, const Progress& progress);

// Whether the environment names the database (KASIR_DB_HOST and the like): then it is used as it is.
bool databaseGivenByEnvironment();

// Starts the own server in the folder `dir` again, on the same data and port (each system's
// file, the way it starts it the first time); its process id. `stop` set ends a start under way.
Result<int> startAgain(const std::string& dir, int port, const std::atomic<bool>* stop);

}  // namespace kel::own
