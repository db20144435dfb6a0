#!/usr/bin/env bash
# Builds the Windows program, its tests and its installer (windows-build.sh, the Windows libraries
# built once from Debian's source packages), then runs the Windows build's tests under Wine: the C++
# suites against a private MariaDB over TCP, the program in Chromium, receipts through Wine's
# spooler and the installer in a fresh Wine prefix. KEL_TEST_DB_PORT names a running MariaDB to use
# instead of starting one. Further arguments go to ctest (e.g. -R test_core).
#   windows-test.sh [CTEST_ARG...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The page the Linux build embeds is reused when it is there (frontend/dist); else it is built here.
page=ON
[ -f "$root/frontend/dist/index.html" ] && page=OFF
"$root/scripts/windows-build.sh" -DKEL_TESTS=ON -DKEL_BUILD_PAGE="$page" -DKEL_WINDOWS_MARIADB=
(cd "$root" && cmake --build --preset windows --target installer)
if [ -z "${KEL_TEST_DB_PORT:-}" ]; then
  tmpbase=/tmp
  [ -d /dev/shm ] && [ -w /dev/shm ] && tmpbase=/dev/shm
  dbdir="$(mktemp -d "$tmpbase/kel-win-db-XXXXXX")"
  export KEL_TEST_DB_PORT="$("$root/scripts/mariadb.sh" start "$dbdir")"
  trap '"$root/scripts/mariadb.sh" stop "$dbdir"; rm -rf "$dbdir"' EXIT
fi
cd "$root/build/windows"
ctest --output-on-failure -j 2 "$@"
