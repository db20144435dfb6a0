#include "platform/program.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/platform.hpp"

namespace kel::platform {

namespace {

// The handler only writes a byte into this pipe, whichever thread the signal lands on (libraries
// may start threads before main); the waiter reads it.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(stopPipe[1], &c, 1);
}

}  // namespace

std::vector<std::string> programArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void useStartingConsole() {}

Result<void> catchStopRequests() {
    if (::pipe2(stopPipe, O_CLOEXEC) != 0) return fail("pipe: " + errnoText(errno));
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    return {};
}

void waitForStopRequest() {
    char c = 0;
    while (::read(stopPipe[0], &c, 1) < 0 && errno == EINTR) {
    }
}

void ignoreComeForwardRequests() { std::signal(SIGUSR1, SIG_IGN); }

}  // namespace kel::platform
