#pragma once
// One-shot preparation of a freshly installed local database server (--provision-local-db).
#include <string>
#include <vector>

#include "common/result.hpp"

namespace kel {

Result<void> provisionLocalDB(int port, const std::string& mysqlRoot, const std::string& settingsDir);

// A new random password: 32 secure random bytes as 64 lower-case hexadecimal characters.
Result<std::string> acakPassword();

// The command-line form: arguments after the program name; returns the process exit code.
int provisionCommand(const std::vector<std::string>& args);

}  // namespace kel
