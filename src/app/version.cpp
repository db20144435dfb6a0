#include "app/version.hpp"

#include "common/text.hpp"

namespace kel {
namespace {
constexpr const char* kVersionText = "1.0.0\n";
}
std::string versi() { return trim(kVersionText); }
}  // namespace kel
