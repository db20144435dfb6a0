#pragma once
// One-shot preparation of a freshly installed local database server (--provision-local-db).
#include <optional>
#include <string>

#include "common/result.hpp"

namespace kel {

// `wantVersion`: the version the server must report; by default the bundled server's (or
// KASIR_MYSQL_VERSI's, which names the server the run command started).
Result<void> provisionLocalDB(int port, const std::string& mysqlRoot, const std::string& settingsDir,
                              const std::optional<std::string>& wantVersion = std::nullopt);

// A new random password: 32 secure random bytes as 64 lower-case hexadecimal characters.
Result<std::string> randomPassword();

}  // namespace kel
