#include "app/version.hpp"

namespace kel {
// KEL_VERSION comes from the VERSION file at the top of the source tree (through the build).
std::string versi() { return KEL_VERSION; }
}  // namespace kel
