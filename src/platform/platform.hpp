#pragma once
// Everything that differs between operating systems lives behind these functions.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/handle.hpp"
#include "common/result.hpp"

namespace kel::platform {

// Paths travel through the program as UTF-8 text. A std::filesystem::path is made from such a text
// and turned back into one only through these two: on Windows the path's own conversion of a
// plain string would read it in a single-byte code page, not as UTF-8.
std::filesystem::path fsPath(std::string_view utf8);
std::string pathText(const std::filesystem::path& p);

void closeFd(int fd);
// An open file descriptor, closed when its owner goes away.
using Fd = Handle<int, closeFd, -1>;

// Creates a new file that must not exist yet, readable and writable by its owner only; the error
// is the system's text alone.
Result<Fd> createPrivateFile(const std::string& path);
// Writes all of `data` into the new file at `path`, flushes it to the disk and closes it, so that
// what a rename or a crash leaves behind is either nothing or the whole text. On a failure the file
// is removed and the error names the step and the path ("write PATH: TEXT").
Result<void> writeAndSync(Fd fd, const std::string& path, std::string_view data);

// Opens an existing file for reading (a child's standard input); the error is the system's text.
Result<Fd> openForReading(const std::string& path);
// Moves `from` over `to` in one step (the target replaced whole or not at all); on Windows the
// move reaches the disk before this returns. The error is the system's text alone.
Result<void> replaceFile(const std::string& from, const std::string& to);
// Removes a file, best effort: false when it could not be removed (or was not there).
bool removeFile(const std::string& path);

// Creates the folder (and its parents) and makes the folder itself readable only by its owner, also
// when it already existed: backups and reports hold the shop's data and the sync key. The error is
// the system's text alone.
Result<void> makePrivateDir(const std::string& path);

// Creates the folder (and its parents), readable by everyone and writable by its owner (0755);
// on Windows it takes the permissions of the folder it is made in. False when it could not be made.
bool makeSharedDir(const std::string& path);

// Takes the exclusive lock of a file (created owner-only when missing), held for as long as the
// returned descriptor stays open, also by no child process; an empty descriptor when another
// process holds it now.
Result<Fd> tryLockFile(const std::string& path);
// Asks another program of ours to bring its window to the front (on Linux it listens for SIGUSR1;
// false where there is no such way).
bool askToComeForward(int pid);

// Environment variable by name, matched without regard to letter case (as on Windows); an exact
// match wins. nullopt when the variable does not exist (an empty value is returned as "").
std::optional<std::string> getenvCI(const std::string& name);
// Sets (or, with nullopt, removes) an environment variable.
Result<void> setenv(const std::string& name, const std::optional<std::string>& value);

std::string executableDir();          // folder of the running program, "" when unknown
// ProgramData, else /var/lib (on Windows the known ProgramData folder).
std::string machineWideBase();
// LocalAppData, else $XDG_DATA_HOME or ~/.local/share (on Windows the known LocalAppData folder).
std::string perUserBase();

std::string randomHex(size_t bytes);  // from the OS's secure random source
std::string errnoText(int err);

}  // namespace kel::platform
