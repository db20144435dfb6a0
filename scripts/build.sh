#!/usr/bin/env bash
# Builds the page (when its sources are present) and the program with the given CMake preset;
# further arguments name the only targets to build (default: everything, tests included).
#   build.sh [PRESET [TARGET...]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-release}"
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
if [ -f "$root/frontend/package.json" ]; then
  (cd "$root/frontend" && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } && npm run --silent build)
fi
cmake --preset "$preset" -S "$root" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
