#pragma once
// One-shot preparation of a freshly installed local database server (--provision-local-db).
#include <string>

#include "common/result.hpp"

namespace kel {

Result<void> provisionLocalDB(int port, const std::string& mysqlRoot, const std::string& settingsDir);

// A new random password: 32 secure random bytes as 64 lower-case hexadecimal characters.
Result<std::string> acakPassword();

}  // namespace kel
