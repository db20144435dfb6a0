#!/usr/bin/env bash
# Sets everything up and starts Kelantra in browser mode on a private local database of its own
# (under the data folder; no system service is touched). Stop it with Ctrl+C.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release
data="${KASIR_DATA_DIR:-$root/.kelantra}"
mkdir -p "$data"
dbdir="$data/mysql"
port="$("$root/scripts/mariadb.sh" start "$dbdir")"
trap '"$root/scripts/mariadb.sh" stop "$dbdir"' EXIT
export KASIR_DATA_DIR="$data"
if [ ! -f "$data/config.json" ]; then
  # First run: point Kelantra at the private server.
  export KASIR_DB_HOST=127.0.0.1 KASIR_DB_PORT="$port" KASIR_DB_USER=root KASIR_DB_PASSWORD=""
fi
"$root/build/release/kelantra" --serve --port "${KELANTRA_PORT:-7788}"
