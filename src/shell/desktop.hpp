#pragma once
#include <memory>

#include "app/app.hpp"
#include "server/local_server.hpp"

namespace kel {
// Runs the desktop window until it closes.
Result<void> runDesktop(App& app);

// Prepares and starts the own database server (startOwnServer) while a small window shows each
// step (each also told to `alsoTo`); a failure stays on screen, with what to do, until the user
// closes that window, and comes back as that same text.
Result<std::unique_ptr<LocalServer>> startOwnServerInWindow(const Progress& alsoTo);

// The window lives in its own module (kelantra-desktop.so), loaded only when a window is opened, so
// browser mode starts without GTK and WebKit. The module exports one table of this shape under the
// name `kel_desktop_module`; the two functions above load it and call through it.
struct DesktopModule {
    Result<void> (*runDesktop)(App& app);
    Result<std::unique_ptr<LocalServer>> (*startOwnServerInWindow)(const Progress& alsoTo);
};
}  // namespace kel
