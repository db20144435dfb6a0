#pragma once
#include "app/app.hpp"

namespace kel {
// Runs the desktop window until it closes.
Result<void> runDesktop(App& app);
}  // namespace kel
