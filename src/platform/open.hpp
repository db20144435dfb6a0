#pragma once
// Opening a file with the program the desktop associates with its type, and opening a folder in
// the file manager. The opener (xdg-open) is started without a shell, from an argument vector,
// and a background thread waits for it so that it does not linger as a zombie.
#include <string>

#include "common/result.hpp"

namespace kel::platform {

// Starts the opener for a file or a folder; an error only when it could not be started.
Result<void> openWithDesktop(const std::string& path);

// Tests: replace the opener program ("" restores xdg-open) and wait until every started opener
// has ended and been collected.
void setOpenerForTest(const std::string& program);
void waitOpenersForTest();

}  // namespace kel::platform
