#pragma once
#include <string>

namespace kel {
// The program version, as written in the VERSION file of the source tree.
std::string versi();
}  // namespace kel
