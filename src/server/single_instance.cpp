/*
 * Keeps one program per data folder. take() tries a non-blocking lock on kelantra.lock. If it gets
 * the lock, it returns an InstanceLock. Otherwise it reads the holder's kelantra.instance and
 * returns that, retrying every 200 ms until `wait` runs out. announce() publishes this program's
 * details in the same file, and the destructor deletes that file again.
 */
#include "server/single_instance.hpp"

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace kel {

namespace {

constexpr const char* kLockFile = "kelantra.lock";
constexpr const char* kInfoFile = "kelantra.instance";

std::optional<RunningInstance> readInfo(const fs::path& p) {
    std::ifstream in(p);
    if (!in) return std::nullopt;
    // Parsing without exceptions turns bad JSON into a non-object, so a half-written or corrupt
    // file reads as "not announced yet" rather than an error.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("pid") || !j["pid"].is_number_integer()) return std::nullopt;
    RunningInstance r;
    r.pid = j["pid"].get<int>();
    if (!platform::processRunning(r.pid)) return std::nullopt;  // left by a program that was killed
    r.mode = j.value("mode", "");
    r.address = j.value("address", "");
    return r;
}

}  // namespace

InstanceLock::~InstanceLock() {
    // Only a lock holding a descriptor and a path removes the info file; the lock file itself is
    // left in place.
    if (!fd_ || infoPath_.empty()) return;
    std::error_code ec;
    fs::remove(infoPath_, ec);
}

Result<void> InstanceLock::announce(const std::string& mode, const std::string& address) {
    const nlohmann::json j{{"pid", static_cast<int>(::getpid())}, {"mode", mode}, {"address", address}};
    // Writing a randomly named file and renaming it over infoPath_ means a reader sees either no
    // file or a complete one, never partial JSON.
    const std::string tmp = infoPath_ + ".baru-" + platform::randomHex(6);
    KTRY_SET(auto fd, platform::createPrivateFile(tmp));
    KTRY(platform::writeAndSync(std::move(fd), tmp, j.dump() + "\n"));
    std::error_code ec;
    fs::rename(tmp, infoPath_, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return fail(fmt::format("rename {}: {}", infoPath_, ec.message()));
    }
    return {};
}

Result<std::variant<InstanceLock, RunningInstance>> InstanceLock::take(const std::string& dir, std::chrono::seconds wait) {
    std::error_code made;
    fs::create_directories(dir, made);
    if (made) return fail(fmt::format("tidak bisa membuat folder data {}: {}", dir, made.message()));
    const fs::path lockPath = fs::path(dir) / kLockFile, infoPath = fs::path(dir) / kInfoFile;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        auto fd = platform::tryLockFile(lockPath.string());
        // A failure to try the lock ends take() at once; an empty descriptor instead means another
        // process holds it.
        if (!fd) return fail(fmt::format("tidak bisa mengunci {}: {}", lockPath.string(), fd.error().msg));
        if (*fd) {
            // What an earlier program that was killed said about itself is no longer true.
            std::error_code ec;
            fs::remove(infoPath, ec);
            return std::variant<InstanceLock, RunningInstance>(InstanceLock(std::move(*fd), infoPath.string()));
        }
        // Holder unknown or not yet announced: loop again.
        if (auto info = readInfo(infoPath)) return std::variant<InstanceLock, RunningInstance>(*info);
        // With `wait` at 5 s, this gives roughly 25 attempts 200 ms apart before giving up.
        if (std::chrono::steady_clock::now() >= until)
            return fail("Kelantra lain sedang dinyalakan pada folder data ini dan belum siap; coba lagi sebentar lagi");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace kel
