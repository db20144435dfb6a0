#pragma once
// Opening a file with the program the desktop associates with its type, and opening a folder in
// the file manager: xdg-open on Linux (started without a shell, from an argument vector), the
// shell's association on Windows. A background thread waits for every opener started, so that
// none lingers as a zombie.
#include <string>

#include "common/result.hpp"

namespace kel::platform {

// Starts the opener for a file or a folder; an error only when it could not be started.
Result<void> openWithDesktop(const std::string& path);

// Tests: replace the opener program ("" restores the desktop's own) and wait until every started
// opener has ended and been collected.
void setOpenerForTest(const std::string& program);
void waitOpenersForTest();

}  // namespace kel::platform
