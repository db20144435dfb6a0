#!/usr/bin/env bash
# Builds the Windows program (build/windows/kelantra.exe) and its tests, cross-compiled on this
# Debian machine: installs what is missing, builds the Windows libraries from Debian's source
# packages once (build/windows-deps, reused later), then the `windows` CMake preset. Further
# arguments go to CMake's configure step (e.g. -DKEL_WINDOWS_MARIADB=FOLDER for the installer).
#   windows-build.sh [CMAKE_OPTION...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh"
"$root/scripts/windows-deps.sh"
cmake --preset windows -S "$root" "$@" >/dev/null
cmake --build --preset windows -j "$(nproc)"
