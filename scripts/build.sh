#!/usr/bin/env bash
# Builds the page (when its sources are present) and the program with the given CMake preset.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-release}"
if [ -f "$root/frontend/package.json" ]; then
  (cd "$root/frontend" && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } && npm run --silent build)
fi
cmake --preset "$preset" -S "$root" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
