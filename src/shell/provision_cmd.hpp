#pragma once
// The command-line form of the provisioning (--provision-local-db PORT MYSQL_ROOT SETTINGS_DIR).
#include <string>
#include <vector>

namespace kel {

// `args` are the arguments after the program name; returns the process exit code.
int provisionCommand(const std::vector<std::string>& args);

}  // namespace kel
