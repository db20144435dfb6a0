#!/usr/bin/env bash
# Sets everything up and starts Kelantra: the desktop window when there is a display (DISPLAY or
# WAYLAND_DISPLAY), browser mode otherwise or with --browser (stop it with Ctrl+C).
#   run.sh [--browser]
# The terminal shows one line per step; the package manager's and the build's own output go to
# DATA/setup.log. The data folder is .kelantra/ (KASIR_DATA_DIR names another). The program keeps
# its shop database in a private MariaDB server under it (DATA/mysql; no system service is touched):
# on the first run it prepares that server and writes config.json, on every run it starts it, and it
# stops it when it ends.
# KELANTRA_BIN: run this already built program instead of setting up and building.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
browser=0
for a in "$@"; do
  case "$a" in
    --browser) browser=1 ;;
    *) echo "pakai: run.sh [--browser]" >&2; exit 2 ;;
  esac
done
[ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || browser=1

data="${KASIR_DATA_DIR:-$root/.kelantra}"
mkdir -p "$data"
export KASIR_DATA_DIR="$(cd "$data" && pwd)"
log="$KASIR_DATA_DIR/setup.log"
: >"$log"
step() {  # step TEXT COMMAND...: one line on the terminal, the command's own output in the log
  echo "[kelantra] $1"
  echo "=== $1" >>"$log"
  if ! "${@:2}" >>"$log" 2>&1; then
    echo "[kelantra] gagal: $1 (rinciannya di $log)" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

# The build's own lines go to the log; the terminal shows Ninja's count of steps done on one line
# ("Membangun program… 47/80"), redrawn in place when it is a terminal, else once at the end.
build() {
  local text="Membangun program…" count="" line rc
  if [ -t 1 ]; then printf '[kelantra] %s' "$text"; else echo "[kelantra] $text"; fi
  echo "=== $text" >>"$log"
  set +e
  "$root/scripts/build.sh" release kelantra 2>&1 | tee -a "$log" | {
    while IFS= read -r line; do
      [[ $line =~ ^\[([0-9]+/[0-9]+)\] ]] || continue
      count="${BASH_REMATCH[1]}"
      [ -t 1 ] && printf '\r[kelantra] %s %s' "$text" "$count"
    done
    if [ -t 1 ]; then printf '\n'; elif [ -n "$count" ]; then echo "[kelantra] $text $count"; fi
  }
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" -ne 0 ]; then
    echo "[kelantra] gagal: $text (rinciannya di $log)" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

bin="${KELANTRA_BIN:-}"
if [ -z "$bin" ]; then
  step "Memasang paket yang dibutuhkan…" "$root/scripts/deps.sh"
  build
  bin="$root/build/release/kelantra"
fi
if [ "$browser" -eq 1 ]; then
  echo "[kelantra] Mode browser: buka alamat [SERVER] di bawah ini. Tekan Ctrl+C untuk berhenti."
  exec "$bin" --serve --port "${KELANTRA_PORT:-7788}"
fi
echo "[kelantra] Membuka jendela Kelantra… Tutup jendelanya (atau tekan Ctrl+C) untuk berhenti."
exec "$bin"
