// Loads the desktop window's module on first use. It is looked for next to the program (the build
// folder) and then in the module folder relative to the program's (installed or unpacked package).
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/desktop.hpp"

namespace kel {

namespace {

constexpr const char* kModuleFile = "kelantra-desktop.so";

std::filesystem::path programDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

Result<const DesktopModule*> desktopModule() {
    static const Result<const DesktopModule*> loaded = []() -> Result<const DesktopModule*> {
        const auto dir = programDir();
        const std::array<std::filesystem::path, 2> places{dir / kModuleFile, dir / KEL_DESKTOP_MODULE_FROM_BIN / kModuleFile};
        for (const auto& path : places) {
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) continue;
            void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!h) return fail(std::string("jendela desktop tidak bisa dimuat: ") + ::dlerror());
            auto* m = static_cast<const DesktopModule*>(::dlsym(h, "kel_desktop_module"));
            if (!m) return fail(std::string("jendela desktop tidak bisa dimuat: ") + path.string() + " bukan modul Kelantra");
            return m;
        }
        return fail("jendela desktop tidak ada di build ini; jalankan dengan --serve");
    }();
    return loaded;
}

}  // namespace

Result<void> runDesktop(App& app) {
    KTRY_SET(auto m, desktopModule());
    return m->runDesktop(app);
}

Result<std::unique_ptr<LocalServer>> startOwnServerInWindow(const Progress& alsoTo) {
    KTRY_SET(auto m, desktopModule());
    return m->startOwnServerInWindow(alsoTo);
}

}  // namespace kel
