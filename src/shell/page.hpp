#pragma once
#include <string_view>

namespace kel {
// The embedded single-page interface (one self-contained index.html).
std::string_view indexHtml();
}  // namespace kel
