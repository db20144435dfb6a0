#!/usr/bin/env bash
# A private CUPS server for the printing tests, all of it under one folder:
#   cupsd.sh start DIR   starts cupsd on the socket DIR/cups.sock with a raw queue "Struk" whose
#                        device (a small backend of its own) appends every job to DIR/struk.prn;
#                        prints nothing, fails when cupsd cannot run
#   cupsd.sh stop DIR    stops it and removes the folder
# Clients reach it with CUPS_SERVER=DIR/cups.sock.
set -euo pipefail
cmd="${1:?start|stop}"
dir="${2:?folder}"
case "$cmd" in
start)
  command -v cupsd >/dev/null && command -v lpadmin >/dev/null || { echo "cupsd or lpadmin missing" >&2; exit 1; }
  mkdir -p "$dir"/{cache,log,spool,state,ppd,ssl,run,bin/backend}
  : > "$dir/struk.prn"
  # The system's filters and helpers, and a backend "berkas" that appends the job to the file.
  for d in /usr/lib/cups/*; do [ "$(basename "$d")" = backend ] || ln -s "$d" "$dir/bin/"; done
  cat > "$dir/bin/backend/berkas" <<SH
#!/bin/sh
[ \$# -eq 0 ] && { echo 'direct berkas "Unknown" "Berkas uji"'; exit 0; }
cat \${6:+"\$6"} >> "$dir/struk.prn"
SH
  chmod 0700 "$dir/bin/backend/berkas"
  cat > "$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin $dir/bin
DataDir /usr/share/cups
CONF
  # In the foreground of a process of its own, so its id is known and it outlives this script.
  setsid cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/run/cupsd.pid"
  for _ in $(seq 100); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
  [ -S "$dir/cups.sock" ] || { echo "cupsd did not start" >&2; cat "$dir/log/error_log" >&2 2>/dev/null || true; exit 1; }
  CUPS_SERVER="$dir/cups.sock" lpadmin -p Struk -E -v berkas:/struk 2>/dev/null
  ;;
stop)
  if [ -f "$dir/run/cupsd.pid" ]; then
    pid="$(cat "$dir/run/cupsd.pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$dir"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
