#!/usr/bin/env bash
# Runs a Windows program under Wine (the Windows build's CTest runs its programs through this):
# quiet, in the Wine prefix WINEPREFIX (default build/wine, made on first use), without Wine's
# offers to download Mono or Gecko, which nothing here needs.
#   wine.sh PROGRAM.exe [ARGS...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
exec wine "$@"
