#!/usr/bin/env bash
# One command for the benchmarks: starts the private MariaDB kept for them, builds the two bench
# programs, fills the database when it is not complete yet, runs the benchmark and the cashier
# screen's scan benchmark in Chromium (bench/scan.mjs), and prints the tables (also written to
# bench/RESULTS.md unless BENCH_OUT says otherwise).
#
#   bench/run.sh [--scale S] [kelbench options...]
#
# BENCH_DB_DIR   folder of the private server (default /tmp/kel-bench-db; the data stays there)
# BENCH_BUILD    build folder (default build/bench)
# BENCH_JOBS     parallel compile jobs (default 2)
# BENCH_OUT      where the table is written (default: bench/RESULTS.md at full scale, nowhere otherwise)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
db_dir="${BENCH_DB_DIR:-/tmp/kel-bench-db}"
build="${BENCH_BUILD:-$root/build/bench}"
jobs="${BENCH_JOBS:-2}"

scale=1
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
# Each scale has its own database, so a quick run never disturbs the big one.
# Only a full-scale run replaces bench/RESULTS.md.
if [ "$scale" = "1" ]; then
  db=kelbench; out="${BENCH_OUT-$root/bench/RESULTS.md}"
else
  db="kelbench_$(echo "$scale" | tr -c '0-9\n' '_')"; out="${BENCH_OUT-}"
fi

# A buffer pool that holds the working set of the big shop; the log sized for bulk loading; temporary
# tables in the server's own folder. Durable as a shop's own server: every commit flushes the log to
# disk and pages go through the doublewrite buffer, so each sale pays the flush it costs in a shop. A
# statement still running 35 s after it started is stopped by the server: the program (and the
# floor) gave up on it after 30 s, so it would only slow the figures that follow.
mkdir -p "$db_dir/tmp"
export MARIADB_EXTRA_ARGS="${MARIADB_EXTRA_ARGS:---innodb-buffer-pool-size=2G --innodb-log-file-size=1G --local-infile=1 --tmpdir=$db_dir/tmp --max-statement-time=35 --innodb-flush-log-at-trx-commit=1 --innodb-doublewrite=1}"
port="$("$root/scripts/mariadb.sh" start "$db_dir")"
# A server already running in that folder (started by an earlier run with other settings) is made
# durable too; the doublewrite buffer is on by default and can only be set at start.
mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -uroot -e "SET GLOBAL innodb_flush_log_at_trx_commit = 1"
# A server just started reads the pages it held at its last shutdown back into the buffer pool, in
# the background; figures timed meanwhile would pay for those reads (the first group measured most).
# Wait for that load to end, at most ten minutes.
for _ in $(seq 600); do
  load="$(mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -uroot -N -e "SHOW STATUS LIKE 'Innodb_buffer_pool_load_status'" | cut -f2)"
  case "$load" in Loading*|Loaded*) sleep 1 ;; *) break ;; esac
done

if [ ! -f "$build/build.ninja" ]; then
  # GCC 12 at -O3 reports false positives from the standard headers that Debug builds never see.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEL_BENCH=ON -DKEL_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-Wno-error=stringop-overflow -Wno-error=restrict -Wno-error=array-bounds" >/dev/null
fi
cmake --build "$build" --target kelgen kelbench kelantra -j"$jobs" >/dev/null

"$build/bench/kelgen" --port "$port" --db "$db" --scale "$scale"
outargs=()
[ -n "$out" ] && outargs=(--out "$out")
"$build/bench/kelbench" --port "$port" --db "$db" --kelantra "$build/kelantra" "${outargs[@]}" "${args[@]}"
# The cashier screen in Chromium: scan to visible line, its own section after the table.
node "$root/bench/scan.mjs" --port "$port" --db "$db" --kelantra "$build/kelantra" "${outargs[@]}"
