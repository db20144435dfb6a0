#pragma once
// The program's own start and end: its arguments as UTF-8, the console it writes to, and the
// requests to stop it (Ctrl+C, SIGTERM; on Windows also Ctrl+Break and closing the console).
#include <string>
#include <vector>

#include "common/result.hpp"

namespace kel::platform {

// The arguments after the program's name, in UTF-8 (Windows hands a program UTF-16).
std::vector<std::string> programArguments(int argc, char** argv);

// Windows: a program without a console of its own (kelantra.exe opens no console window) writes
// its lines to the console of the command prompt it was started from, if any, in UTF-8. Elsewhere
// nothing changes.
void useStartingConsole();

// From now on a stop request is only noted (whichever thread it reaches), and waitForStopRequest,
// on any thread, returns once one came; a request that came before the wait began is not lost.
Result<void> catchStopRequests();
void waitForStopRequest();

// A request of another start to bring this program's window forward (askToComeForward) is
// ignored until the window listens for it, instead of ending the program.
void ignoreComeForwardRequests();

}  // namespace kel::platform
