#pragma once
#include <string>

namespace kel {
// The program version; the built-in text ends with a line end and every use trims it.
std::string versi();
}  // namespace kel
