#!/usr/bin/env bash
# Installs what is missing, builds everything once and runs every test (CTest runs them all).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release
# One private MariaDB for the whole run; each test program makes its own databases on it.
dbdir="$(mktemp -d /tmp/kel-ci-db-XXXXXX)"
export KEL_TEST_DB_PORT="$("$root/scripts/mariadb.sh" start "$dbdir")"
trap '"$root/scripts/mariadb.sh" stop "$dbdir"; rm -rf "$dbdir"' EXIT
cd "$root/build/release"
ctest --output-on-failure -j 2
