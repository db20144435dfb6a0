#!/usr/bin/env bash
# Private MariaDB instance in a folder of its own: no system service is touched.
#   mariadb.sh start DIR   initialise DIR/data when new, start on a free loopback port with its own
#                          socket, wait until it answers; prints the port (also kept in DIR/port)
#   mariadb.sh stop DIR    stop the instance started in DIR
#   mariadb.sh port DIR    the port of the running instance
# MARIADB_PORT: start on this port instead of a free one (a server restarted after a crash keeps
# its address).
# MARIADB_EXTRA_ARGS: further server options, appended last (so they override the ones above).
# The defaults suit test servers: the log is flushed once a second, not at every commit, so a
# crash of the machine may lose the last second. The shop's own server (mariadb-bundled.sh)
# overrides that.
set -euo pipefail
cmd="${1:-}"; dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "pakai: mariadb.sh start|stop|port FOLDER" >&2; exit 2; }
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

find_bin() { for b in "$@"; do command -v "$b" >/dev/null 2>&1 && { command -v "$b"; return; }; [ -x "/usr/sbin/$b" ] && { echo "/usr/sbin/$b"; return; }; done; return 1; }

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

alive() { [ -f "$dir/mysqld.pid" ] && kill -0 "$(cat "$dir/mysqld.pid")" 2>/dev/null; }

case "$cmd" in
start)
  if alive; then cat "$dir/port"; exit 0; fi
  server="$(find_bin mariadbd mysqld)" || { echo "mariadbd tidak ditemukan" >&2; exit 1; }
  userarg=()
  [ "$(id -u)" -ne 0 ] || userarg=(--user=root)
  if [ ! -d "$dir/data/mysql" ]; then
    installer="$(find_bin mariadb-install-db mysql_install_db)" || { echo "mariadb-install-db tidak ditemukan" >&2; exit 1; }
    "$installer" --no-defaults --auth-root-authentication-method=normal --datadir="$dir/data" \
      --skip-test-db "${userarg[@]}" >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; exit 1; }
  fi
  port="${MARIADB_PORT:-$(free_port)}"
  echo "$port" >"$dir/port"
  # Temporary tables and files stay in the instance's own folder: servers that share /tmp trip over
  # each other's files.
  mkdir -p "$dir/tmp"
  "$server" --no-defaults "${userarg[@]}" --datadir="$dir/data" --port="$port" --bind-address=127.0.0.1 \
    --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" --tmpdir="$dir/tmp" \
    --skip-name-resolve --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
    --max-connections=500 ${MARIADB_EXTRA_ARGS:-} >/dev/null 2>&1 &
  for _ in $(seq 1 300); do
    if mariadb-admin --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -uroot ping >/dev/null 2>&1; then
      echo "$port"; exit 0
    fi
    sleep 0.1
  done
  echo "MariaDB tidak menjawab di port $port" >&2; tail -20 "$dir/error.log" >&2 || true; exit 1
  ;;
stop)
  if alive; then
    pid="$(cat "$dir/mysqld.pid")"; kill "$pid"
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  ;;
port)
  alive && cat "$dir/port" || exit 1
  ;;
*) echo "perintah tidak dikenal: $cmd" >&2; exit 2 ;;
esac
