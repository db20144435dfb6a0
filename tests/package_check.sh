#!/usr/bin/env bash
# Packs the already built program into its Debian package (cpack, no new build) and checks the
# package: its file list, the menu entry (desktop-file-validate), the AppStream metadata
# (appstreamcli, where installed), the icons' sizes, the man page, and the control fields with the
# dependencies computed from the program's shared libraries plus the MariaDB packages.
#   package_check.sh BUILD_DIR OUT_DIR VERSION_FILE   (the package is left in OUT_DIR/kelantra.deb)
set -euo pipefail
build="$1"; out="$2"; version="$(head -n1 "$3")"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/kelantra_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: cpack made no package"; cat "$out/cpack.log"; exit 1; }
mv "${debs[0]}" "$out/kelantra.deb"
deb="$out/kelantra.deb"
root="$out/root"
dpkg-deb -x "$deb" "$root"

fails=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi
}

app=id.kelantra.Kelantra
files="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
sizes=(16 24 32 48 64 128 256 512)
module=/usr/lib/kelantra/modules/kelantra-desktop.so
expected=(/usr/bin/kelantra "$module" /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml
  /usr/share/man/man1/kelantra.1.gz /usr/share/icons/hicolor/scalable/apps/kelantra.svg)
for s in "${sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${s}x${s}/apps/kelantra.png"); done
for f in "${expected[@]}"; do check "package holds $f" grep -qxF "$f" <<<"$files"; done
check "nothing outside /usr" test -z "$(grep -v '^/usr' <<<"$files" | grep -vx '/' || true)"

check "the packed program is this program (usage of its provisioning command)" \
  bash -c '"$1" --provision-local-db 2>&1 | grep -qF "pakai: --provision-local-db PORT MYSQL_ROOT SETTINGS_DIR"' _ "$root/usr/bin/kelantra"

# Without a screen the window's own module answers (it is found and loads), before any database starts.
check "the packed program loads its window module" \
  bash -c 'env -u DISPLAY -u WAYLAND_DISPLAY "$1" 2>&1 | grep -qF "tidak ada layar untuk membuka jendela"' _ "$root/usr/bin/kelantra"

desktop="$root/usr/share/applications/$app.desktop"
check "desktop-file-validate accepts the menu entry" desktop-file-validate "$desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "the menu entry starts the installed program" test -x "$root/usr/bin/$(entry Exec | awk '{print $1}')"
check "the menu entry's icon is the packed icon" test -f "$root/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg"
check "the menu entry sits in Office and Finance" grep -qx 'Categories=Office;Finance;' "$desktop"
check "the menu entry's comment is Indonesian" grep -q '^Comment=Kasir dan pembukuan toko' "$desktop"

for s in "${sizes[@]}"; do
  check "icon ${s}x${s} is a PNG of that size" \
    bash -c 'file -b "$1" | grep -q "^PNG image data, $2 x $2,"' _ "$root/usr/share/icons/hicolor/${s}x${s}/apps/kelantra.png" "$s"
done
check "the SVG icon is an SVG picture" grep -q '<svg ' "$root/usr/share/icons/hicolor/scalable/apps/kelantra.svg"

meta="$root/usr/share/metainfo/$app.metainfo.xml"
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validates the metadata" appstreamcli validate --no-net "$meta"
else
  echo "skip: appstreamcli is not installed"
fi
check "the metadata names this version" grep -q "<release version=\"$version\"" "$meta"
check "the metadata launches the menu entry" grep -qF "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$meta"

man="$root/usr/share/man/man1/kelantra.1.gz"
check "the man page is compressed whole" gzip -t "$man"
check "the man page renders without warnings" \
  bash -c 'w="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)"; [ -z "$w" ] || { echo "$w"; exit 1; }' _ "$man"
check "the man page names the program and its version" \
  bash -c 'LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>/dev/null | grep -q "Kelantra $2"' _ "$man" "$version"

field() { dpkg-deb -f "$deb" "$1"; }
depends="$(field Depends)"
echo "Depends: $depends"
check "package name is kelantra" test "$(field Package)" = kelantra
check "package version is the program's ($version)" test "$(field Version)" = "$version"
check "package architecture is this machine's" test "$(field Architecture)" = "$(dpkg --print-architecture)"
depnames="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')"
for p in libc6 libstdc++6 libgtk-3-0 libwebkit2gtk-4.1-0 libmariadb3 libsodium23 libhpdf-2.3.0 libxlsxwriter4 libcurl4 \
         mariadb-server-core mariadb-client; do
  check "depends on $p" grep -qx "$p" <<<"$depnames"
done
check "depends on no development package" test -z "$(grep -- '-dev$' <<<"$depnames" || true)"
check "shared-library dependencies carry minimum versions" grep -q 'libc6 (>= ' <<<"$depends"

check "the package holds its copyright and changelog" \
  bash -c 'test -s "$1/usr/share/doc/kelantra/copyright" && gzip -t "$1/usr/share/doc/kelantra/changelog.gz"' _ "$root"
check "the maintainer has a real address" bash -c '[[ "$1" =~ ^[^\<]+\ \<[^@\>]+@[a-z0-9.-]+\.[a-z]+\>$ && "$1" != *localhost* ]]' _ "$(field Maintainer)"
if command -v lintian >/dev/null; then
  check "lintian finds no error or warning" lintian --fail-on error,warning --tag-display-limit 0 "$deb"
else
  echo "skip: lintian is not installed"
fi

if [ "$fails" -ne 0 ]; then echo "package check: $fails failed"; exit 1; fi
echo "package check: all checks passed"
