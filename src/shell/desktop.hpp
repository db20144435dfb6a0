#pragma once
#include <memory>

#include "app/app.hpp"
#include "store/local_server.hpp"

namespace kel {
// Runs the desktop window until it closes.
Result<void> runDesktop(App& app);

// Prepares and starts the own database server (startOwnServer) while a small window shows each
// step (each also told to `alsoTo`); a failure stays on screen, with what to do, until the user
// closes that window, and comes back as that same text.
Result<std::unique_ptr<LocalServer>> startOwnServerInWindow(const Progress& alsoTo);
}  // namespace kel
