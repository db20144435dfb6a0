#pragma once
// Everything that differs between operating systems lives behind these functions.
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace kel::platform {

// Environment variable by name, matched without regard to letter case (as on Windows); an exact
// match wins. nullopt when the variable does not exist (an empty value is returned as "").
std::optional<std::string> getenvCI(const std::string& name);
// Sets (or, with nullopt, removes) an environment variable.
Result<void> setenv(const std::string& name, const std::optional<std::string>& value);

std::string executableDir();          // folder of the running program, "" when unknown
std::string machineWideBase();        // ProgramData, else /var/lib
std::string perUserBase();            // LocalAppData, else $XDG_DATA_HOME or ~/.local/share

std::string randomHex(size_t bytes);  // from the OS's secure random source
std::string errnoText(int err);

}  // namespace kel::platform
