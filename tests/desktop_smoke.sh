#!/usr/bin/env bash
# Desktop smoke test, run under an X server (xvfb-run): the window opens, the page loads from
# memory, the page's GetSession goes through the bound bridge, the window title carries the stored
# shop name, the picture of the window is not blank, the page cannot be left for another address,
# and closing it runs the shut-down hook. Then a second window makes one sale from the keyboard
# (xdotool), checked in the database; a second start of the program brings that window forward,
# and Ctrl+Q closes it.
#   desktop_smoke.sh PATH/TO/kelantra
set -euo pipefail
bin="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY (run under xvfb-run)"; exit 1; }

work="$(mktemp -d /tmp/kel-desktop-smoke-XXXXXX)"
own_db=""
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  [ -n "$own_db" ] && "$root/scripts/mariadb.sh" stop "$own_db" || true
  rm -rf "$work"
}
trap cleanup EXIT

port="${KEL_TEST_DB_PORT:-}"
if [ -z "$port" ]; then
  own_db="$work/db"
  port="$("$root/scripts/mariadb.sh" start "$own_db")"
fi
export KASIR_DATA_DIR="$work/data" KASIR_DB_HOST=127.0.0.1 KASIR_DB_PORT="$port" KASIR_DB_USER=root KASIR_DB_PASSWORD=""
export KASIR_DB_NAME="kel_desktop_smoke_$$"
mkdir -p "$KASIR_DATA_DIR"
shop="TOKO ASAP JAYA"
expected_title="Kelantra v1.0.0 — $shop"

# Store a shop name of our own first (browser mode), so the title can only come from the database.
"$bin" --serve --port 0 >"$work/serve.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do grep -q '^\[SERVER\]' "$work/serve.log" && break; sleep 0.1; done
addr="$(sed -n 's/^\[SERVER\] \(http:\/\/[^/]*\)\/?token=\(.*\)$/\1 \2/p' "$work/serve.log")"
[ -n "$addr" ] || { echo "FAIL: browser mode did not start"; cat "$work/serve.log"; exit 1; }
set -- $addr
curl -sf -H "Authorization: Bearer $2" -d "[\"nama_toko\",\"$shop\"]" "$1/api/SetSetting" >/dev/null
kill "$pid"; wait "$pid" || true; pid=""

export KEL_DESKTOP_PROBE="$work/window.png"
"$bin" >"$work/desktop.log" 2>&1 &
pid=$!

log="$work/desktop.log"
wait_for() {  # wait_for PATTERN: until the program's output ($log) has a line matching it
  for _ in $(seq 1 600); do
    grep -q -- "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: no line matching '$1'"; cat "$log"; return 1
}

fails=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi
}

wait_for '^\[probe\] loaded kelantra://app/index.html'
wait_for "^\[probe\] reply GetSession {\"result\":{\"namaToko\":\"$shop\""
wait_for "^\[probe\] document-title $expected_title\$"
wait_for '^\[probe\] snapshot '
wait_for '^\[probe\] page-check'
wait_for '^\[probe\] navigation-refused http://example.invalid/tautan$'

titles="$(for w in $(xwininfo -root -children | awk '/"Kelantra/ {print $1}'); do xprop -id "$w" _NET_WM_NAME; done)"
check "window title is '$expected_title'" grep -qF "\"$expected_title\"" <<<"$titles"
check "six calls at once from the page all answered" grep -q '^\[probe\] page-check {"calls":6,"answered":6,' "$work/desktop.log"
check "the page's local storage keeps a value" grep -q '^\[probe\] page-check {.*"storage":"1"}$' "$work/desktop.log"
for way in jendela-baru tab-baru bingkai tautan; do
  check "leaving the page by '$way' was refused" grep -q "^\[probe\] navigation-refused http://example.invalid/$way\$" "$work/desktop.log"
done
check "the view never showed another address" bash -c "! grep -q '^\[probe\] loaded http' '$work/desktop.log'"
check "GetDBInfo answered connected through the bridge" grep -q '^\[probe\] reply GetDBInfo {"result":{.*"serverVer":"[0-9]' "$work/desktop.log"

stats="$(node "$here/desktop_png_stats.mjs" "$work/window.png")"
echo "window picture: $stats"
[ -n "${KEL_DESKTOP_SHOT:-}" ] && cp "$work/window.png" "$KEL_DESKTOP_SHOT"
check "picture is the window's size" node -e "const s=$stats; process.exit(s.width>=1024&&s.height>=700?0:1)"
check "picture is not blank (many colours)" node -e "const s=$stats; process.exit(s.colours>=64?0:1)"
check "picture shows the dark theme with amber accents" node -e "const s=$stats; process.exit(s.darkShare>0.3&&s.amberShare>0.0005?0:1)"

# The logo picker's dialog (opened by the probe after the picture) is up; the window closes under it.
dialog=""
for _ in $(seq 1 300); do
  dialog="$(xwininfo -root -tree | grep -F '"Pilih Logo Toko"' || true)"
  [ -n "$dialog" ] && break
  sleep 0.1
done
check "the logo picker opens its file dialog titled 'Pilih Logo Toko'" test -n "$dialog"

kill -TERM "$pid"
code=0; wait "$pid" || code=$?
pid=""
check "closing the window ends the program cleanly" test "$code" -eq 0
check "the shut-down hook ran" grep -q '^\[probe\] shutdown$' "$work/desktop.log"

# One sale inside the window, from the keyboard as a cashier makes it: F10 opens the cashier screen,
# F1 puts the focus in the scan field, a product code is typed in, F5 pays by QRIS and F9 confirms.
log="$work/sale.log"
KEL_DESKTOP_PROBE=1 "$bin" >"$log" 2>&1 &
pid=$!
wait_for "^\[probe\] document-title $expected_title\$"
win="$(xdotool search --sync --name "^Kelantra v" | head -1)"
xdotool windowfocus --sync "$win"
xdotool mousemove --window "$win" 400 300 click 1
xdotool key F10
wait_for '^\[probe\] reply ListPelanggan '
xdotool key F1
xdotool type --delay 20 001234
xdotool key Return
wait_for '^\[probe\] reply FindExactPriced '
xdotool key F5
sleep 0.5
xdotool key F9
wait_for '^\[CETAK STRUK\] TRX-'
stored="$(mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -uroot "$KASIR_DB_NAME" --batch --skip-column-names \
  -e "SELECT COUNT(*), MIN(p.metode), MIN(p.total) FROM penjualan p JOIN penjualan_item i ON i.penjualan_id = p.id WHERE i.kode = '001234' AND i.qty = 1")"
check "a sale made in the window is stored (one line of 001234, QRIS, 3500 + PPN)" test "$stored" = "$(printf '1\tQRIS\t3885')"

# A second start on the same data folder brings this window forward and ends at once.
second_code=0
timeout 60 "$bin" >"$work/second.log" 2>&1 || second_code=$?
check "a second start ends at once, cleanly" test "$second_code" -eq 0
check "a second start says the program runs already" grep -q '^\[kelantra\] Kelantra sudah berjalan pada folder data ini (proses '"$pid"'); jendelanya dimunculkan\.$' "$work/second.log"
wait_for '^\[probe\] window-presented$'
check "the running window was brought forward" grep -q '^\[probe\] window-presented$' "$log"

# Ctrl+Q closes the window the normal way.
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
closed=yes
if kill -0 "$pid" 2>/dev/null; then closed=no; kill -TERM "$pid"; fi
code=0; wait "$pid" || code=$?
pid=""
check "Ctrl+Q closes the window" test "$closed" = yes
check "the program ended cleanly" test "$code" -eq 0
check "Ctrl+Q ran the shut-down hook" grep -q '^\[probe\] shutdown$' "$log"

if [ "$fails" -ne 0 ]; then cat "$work/desktop.log" "$work/sale.log"; echo "desktop smoke: $fails failed"; exit 1; fi
echo "desktop smoke: all checks passed"
