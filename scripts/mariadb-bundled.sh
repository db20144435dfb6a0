#!/usr/bin/env bash
# The program's own local database server, as the installer leaves it before provisioning: a
# private MariaDB in DIR (data in DIR/data, see mariadb.sh) whose only root account is
# root@localhost without a password. mariadb-install-db also creates root@127.0.0.1, root@::1 and
# root@HOSTNAME; those are removed once, on the first start, so that the provisioning command
# talks to root@localhost and locking that account really locks root. Host names are resolved
# (unlike the test servers) so that a connection from 127.0.0.1 counts as coming from localhost.
# Its options are the program's own for the server it starts itself (src/server/local_server.options):
# among them, it is durable, unlike the test servers.
#   mariadb-bundled.sh start DIR   start (preparing a new data folder once); prints the port
#   mariadb-bundled.sh version     version text of the server binary that start runs
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cmd="${1:-}"

find_server() { for b in mariadbd mysqld; do command -v "$b" 2>/dev/null && return; [ -x "/usr/sbin/$b" ] && { echo "/usr/sbin/$b"; return; }; done; return 1; }

case "$cmd" in
version)
  server="$(find_server)" || { echo "mariadbd tidak ditemukan" >&2; exit 1; }
  # "mariadbd  Ver 10.11.6-MariaDB-0+deb12u1 for debian-linux-gnu ..." -> the text after "Ver"
  "$server" --no-defaults --version | sed -n 's/.* Ver \([^ ]*\).*/\1/p'
  ;;
start)
  dir="${2:-}"
  [ -n "$dir" ] || { echo "pakai: mariadb-bundled.sh start FOLDER | version" >&2; exit 2; }
  options="$(grep '^--' "$here/../src/server/local_server.options" | tr '\n' ' ')"
  port="$(MARIADB_EXTRA_ARGS="$options" "$here/mariadb.sh" start "$dir")"
  dir="$(cd "$dir" && pwd)"
  if [ ! -f "$dir/bundled.prepared" ]; then
    client=(mariadb --no-defaults --protocol=socket --socket="$dir/mysqld.sock" -uroot --batch --skip-column-names)
    while IFS=$'\t' read -r host; do
      [ -n "$host" ] || continue
      "${client[@]}" -e "DROP USER 'root'@'${host//\'/\'\'}'"
    done < <("${client[@]}" -e "SELECT host FROM mysql.user WHERE user = 'root' AND host <> 'localhost'")
    : >"$dir/bundled.prepared"
  fi
  echo "$port"
  ;;
*) echo "pakai: mariadb-bundled.sh start FOLDER | version" >&2; exit 2 ;;
esac
