#!/usr/bin/env bash
# Installs what is missing, builds everything once and runs every test (CTest runs them all), then
# runs the C++ suites once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Both builds treat compiler warnings as errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" ci
# One private MariaDB for the whole run; every test makes its own databases on it. Its data lives in
# memory where the machine has a memory file system: the tests create and drop hundreds of
# databases, and on a disk every table created waits for the disk.
tmpbase=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmpbase=/dev/shm
dbdir="$(mktemp -d "$tmpbase/kel-ci-db-XXXXXX")"
export KEL_TEST_DB_PORT="$("$root/scripts/mariadb.sh" start "$dbdir")"
trap '"$root/scripts/mariadb.sh" stop "$dbdir"; rm -rf "$dbdir"' EXIT
status=0
# Every test runs once: a test that needs a second try hides a race, in the test or in the program.
(cd "$root/build/ci" && ctest --output-on-failure -j 2) || status=1
# The Windows program and its tests under Wine, against the same MariaDB, when asked for
# (KEL_WINDOWS_TESTS=1): its libraries, build and tests add more than the run can spare on two cores.
if [ "${KEL_WINDOWS_TESTS:-0}" = 1 ]; then
  echo "[test] Windows program: libraries, build, installer, tests under Wine"
  "$root/scripts/windows-test.sh" || status=1
fi
echo "[test] C++ suites under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan -S "$root" >/dev/null
cmake --build --preset asan -j "$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd "$root/build/asan" && ctest --output-on-failure -j 2 -L cpp) || status=1
exit "$status"
