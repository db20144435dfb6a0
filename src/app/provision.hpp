#pragma once
// One-shot preparation of a freshly installed local database server (--provision-local-db).
#include <string>
#include <vector>

#include "common/result.hpp"

namespace kel {

Result<void> provisionLocalDB(int port, const std::string& mysqlRoot, const std::string& settingsDir);

// The command-line form: arguments after the program name; returns the process exit code.
int provisionCommand(const std::vector<std::string>& args);

}  // namespace kel
