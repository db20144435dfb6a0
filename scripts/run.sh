#!/usr/bin/env bash
# Sets everything up and starts Kelantra in browser mode on a private local database of its own
# (under the data folder; no system service is touched). Stop it with Ctrl+C.
# On the first run (no config.json in the data folder) the private server is provisioned exactly as
# an installation is: the program's --provision-local-db creates the shop database and its own
# account, locks root (its password is kept in DATA/mysql/root-password.txt) and writes
# config.json. Later runs reuse that server and configuration.
# KELANTRA_BIN: run this already built program instead of setting up and building.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${KELANTRA_BIN:-}"
if [ -z "$bin" ]; then
  "$root/scripts/deps.sh"
  "$root/scripts/build.sh" release kelantra
  bin="$root/build/release/kelantra"
fi
data="${KASIR_DATA_DIR:-$root/.kelantra}"
mkdir -p "$data"
data="$(cd "$data" && pwd)"
dbdir="$data/mysql"
port="$("$root/scripts/mariadb-bundled.sh" start "$dbdir")"
trap '"$root/scripts/mariadb.sh" stop "$dbdir"' EXIT
export KASIR_DATA_DIR="$data"
if [ ! -f "$data/config.json" ]; then
  KASIR_MYSQL_VERSI="$("$root/scripts/mariadb-bundled.sh" version)" \
    "$bin" --provision-local-db "$port" "$dbdir" "$data"
fi
# The private server takes a free port at every start; config.json keeps the account, this the port.
export KASIR_DB_PORT="$port"
"$bin" --serve --port "${KELANTRA_PORT:-7788}"
