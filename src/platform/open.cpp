#include "platform/open.hpp"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/platform.hpp"

extern char** environ;

namespace kel::platform {

namespace {

std::mutex mu;
std::condition_variable cv;
int running = 0;
std::string opener = "xdg-open";

}  // namespace

void setOpenerForTest(const std::string& program) {
    std::lock_guard lk(mu);
    opener = program.empty() ? "xdg-open" : program;
}

void waitOpenersForTest() {
    std::unique_lock lk(mu);
    cv.wait(lk, [] { return running == 0; });
}

Result<void> openWithDesktop(const std::string& path) {
    std::string program;
    {
        std::lock_guard lk(mu);
        program = opener;
    }
    // The path travels as one argument of its own: no shell ever reads it.
    std::vector<std::string> argv{program, path};
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, cargv.data(), environ);
    if (rc != 0) return fail(errnoText(rc));
    {
        std::lock_guard lk(mu);
        ++running;
    }
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lk(mu);
        --running;
        cv.notify_all();
    }).detach();
    return {};
}

}  // namespace kel::platform
