#pragma once
// One program per data folder. The first start takes the folder's lock (kelantra.lock) for as long
// as it runs and, once it is ready, says where it is (kelantra.instance: its process, its mode and,
// in browser mode, its address). A second start finds the lock taken and hands over to the running
// program instead of starting a second one on the same database server, which it would then stop
// under the first when it ends, or upgrade at the same moment.
#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "common/result.hpp"
#include "platform/platform.hpp"

namespace kel {

// The program already running on the data folder.
struct RunningInstance {
    int pid = 0;
    std::string mode;     // "desktop" or "browser"
    std::string address;  // browser mode: the address to open, token included
};

class InstanceLock {
public:
    InstanceLock(InstanceLock&&) = default;
    InstanceLock& operator=(InstanceLock&&) = default;
    ~InstanceLock();

    // Says where this program is, for a second start to find (an owner-only file).
    Result<void> announce(const std::string& mode, const std::string& address);

    // The lock of the data folder `dir`, or the program that holds it. A program that holds it but
    // has not said where it is yet (it is still starting) is waited for, up to `wait`; one that ends
    // meanwhile leaves the lock to this start.
    static Result<std::variant<InstanceLock, RunningInstance>> take(const std::string& dir, std::chrono::seconds wait);

private:
    InstanceLock(platform::Fd fd, std::string infoPath) : fd_(std::move(fd)), infoPath_(std::move(infoPath)) {}
    platform::Fd fd_;
    std::string infoPath_;
};

}  // namespace kel
