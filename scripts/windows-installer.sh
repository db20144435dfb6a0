#!/usr/bin/env bash
# Builds the Windows program and its installer, build/windows/Kelantra-Setup-VERSION.exe. With a
# folder of MariaDB for Windows (one holding bin\mariadbd.exe and bin\mariadb-install-db.exe, as
# MariaDB's own zip package unpacks), the installer carries it beside the program, and the program
# prepares the shop's database on it at its first start; without one, the program asks for an
# existing server at its first start.
#   windows-installer.sh [MARIADB_FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mariadb=""
if [ $# -gt 0 ]; then
  mariadb="$(cd "$1" && pwd)"
fi
cd "$root"
"$root/scripts/windows-build.sh" -DKEL_WINDOWS_MARIADB="$mariadb"
cmake --build --preset windows --target installer
ls "$root"/build/windows/Kelantra-Setup-*.exe
