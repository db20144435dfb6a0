#!/usr/bin/env bash
# Install test: the Debian package unpacked into a temporary root and started from there with a
# fresh home folder, by a user who cannot write the program's folder (as after an installation),
# with only /usr/bin and /bin in the PATH (the program finds MariaDB's server in Debian's folders
# itself). The first start prepares and provisions the private database; GetSession answers the
# seeded shop; stopping the program stops its database server; a second start reuses database and
# settings; after the program is killed its server is left running, and the next start takes it
# over and stops it at the end. The window, started from the unpacked package, opens on that
# database.
#   package_install.sh PATH/TO/kelantra.deb
set -euo pipefail
deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d /tmp/kel-install-XXXXXX)"
chmod 755 "$work"
home="$work/home"
data="$home/.local/share/Kelantra/settings"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  if [ -f "$data/mysql/mysqld.pid" ]; then kill -KILL "$(cat "$data/mysql/mysqld.pid")" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$work/root"
chmod -R a-w "$work/root/usr"
bin="$work/root/usr/bin/kelantra"
mkdir -p "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  # root may write anywhere, the program's folder included; the shop owner is an ordinary user.
  chown nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run_env=(env -i HOME="$home" XDG_DATA_HOME="$home/.local/share" PATH=/usr/bin:/bin LANG=C.UTF-8)

fails=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi
}

log=""
wait_for() {  # wait_for PATTERN: until the program's output has a line matching it, or it ended
  for _ in $(seq 1 1800); do
    grep -q -- "$1" "$log" && return
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
}
start() {  # start NAME: browser mode from the unpacked package; sets pid, url and token
  log="$work/$1.log"
  "${as_user[@]}" "${run_env[@]}" "$bin" --serve --port 0 >"$log" 2>&1 &
  pid=$!
  wait_for '^\[SERVER\]'
  local addr
  addr="$(sed -n 's/^\[SERVER\] \(http:\/\/[^/]*\)\/?token=\(.*\)$/\1 \2/p' "$log")"
  [ -n "$addr" ] || { echo "FAIL: $1: browser mode did not start"; cat "$log"; exit 1; }
  read -r url token <<<"$addr"
}
call() {  # call OP ARGS_JSON: the operation's answer
  curl -sf -H "Authorization: Bearer $token" -d "$2" "$url/api/$1"
}
stop() {  # stop SIGNAL: ends the program, returns its exit code
  kill "-$1" "$pid"
  local code=0
  wait "$pid" || code=$?
  pid=""
  return "$code"
}
server_pid() { cat "$data/mysql/mysqld.pid" 2>/dev/null || true; }
running() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# First start: everything is prepared.
start first
check "first start prepares the data folder" grep -q '^\[kelantra\] Menyiapkan folder database toko' "$log"
check "first start provisions the shop database" grep -q '^\[kelantra\] Membuat database toko dan akun program' "$log"
check "config.json names the program's own account" grep -q '"user": "kelantra_app"' "$data/config.json"
check "config.json is readable by its owner only" test "$(stat -c %a "$data/config.json")" = 600
check "root's recovery password is kept" test -s "$data/mysql/root-password.txt"
check "GetSession answers the seeded shop" bash -c '[[ "$1" == "{\"result\":{\"namaToko\":\"KELANTRA\""* ]]' _ "$(call GetSession '[]')"
check "GetDBInfo reports the own server, connected" \
  bash -c '[[ "$1" == *"\"port\":$2,"*"\"user\":\"kelantra_app\""*"\"connected\":true"* ]]' _ "$(call GetDBInfo '[]')" "$(cat "$data/mysql/port")"
call SetSetting '["nama_toko","TOKO PAKET JAYA"]' >/dev/null
first_server="$(server_pid)"
check "the database server runs while the program runs" running "$first_server"
code=0; stop TERM || code=$?
check "the program ends cleanly on SIGTERM" test "$code" -eq 0
check "stopping the program stopped its database server" bash -c '! kill -0 "$1" 2>/dev/null' _ "$first_server"

# Second start: the same database, nothing prepared again.
start second
check "a second start prepares nothing again" bash -c '! grep -q "Menyiapkan folder\|Membuat database" "$1"' _ "$log"
check "a second start keeps the shop's data" \
  bash -c '[[ "$1" == "{\"result\":{\"namaToko\":\"TOKO PAKET JAYA\""* ]]' _ "$(call GetSession '[]')"
second_server="$(server_pid)"
stop KILL || true
check "a killed program leaves its database server running" running "$second_server"

# Third start after the kill: the running server is taken over and stopped at the end.
start third
check "the next start takes the running server over" grep -q '^\[kelantra\] Menyambung ke server database yang masih menyala' "$log"
check "the taken-over server is the same process" test "$(server_pid)" = "$second_server"
check "the taken-over server answers" \
  bash -c '[[ "$1" == "{\"result\":{\"namaToko\":\"TOKO PAKET JAYA\""* ]]' _ "$(call GetSession '[]')"
stop TERM || true
check "stopping the program stopped the taken-over server" bash -c '! kill -0 "$1" 2>/dev/null' _ "$second_server"

# The window, from the unpacked package, on the provisioned database.
if command -v xvfb-run >/dev/null; then
  log="$work/window.log"
  "${as_user[@]}" "${run_env[@]}" KEL_DESKTOP_PROBE=1 xvfb-run -a -s "-screen 0 1280x800x24" "$bin" >"$log" 2>&1 &
  pid=$!
  wait_for '^\[probe\] reply GetSession '
  check "the window opens on the shop's database" grep -q '^\[probe\] reply GetSession {"result":{"namaToko":"TOKO PAKET JAYA"' "$log"
  window_server="$(server_pid)"
  check "the window's start ran the database server" running "$window_server"
  # xvfb-run passes no signal on: the program itself is asked to close.
  pkill -TERM -x -P "$pid" kelantra || true
  wait "$pid" || true
  pid=""
  check "closing the window stopped its database server" bash -c '! kill -0 "$1" 2>/dev/null' _ "$window_server"
else
  echo "skip: xvfb-run is not installed"
fi

if [ "$fails" -ne 0 ]; then
  for f in "$work"/*.log; do echo "== $f"; cat "$f"; done
  echo "== server log"; cat "$data/mysql/error.log" 2>/dev/null || true
  echo "package install: $fails failed"
  exit 1
fi
echo "package install: all checks passed"
