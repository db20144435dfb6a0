#!/usr/bin/env bash
# Builds the program with the given CMake preset (the build writes the page's typed operations and
# builds the page before embedding it); further arguments name the only targets to build (default:
# everything, tests included).
#   build.sh [PRESET [TARGET...]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-release}"
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --preset "$preset" -S "$root" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
