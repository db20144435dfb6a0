#!/usr/bin/env bash
# Builds the third-party libraries of the Windows program (64-bit, static, mingw-w64) from Debian's
# own source packages, into one folder that the `windows` CMake preset reads:
#   windows-deps.sh [FOLDER]        default build/windows-deps; the libraries land in FOLDER/prefix
# A finished folder built by this same script is reused as it is (a second run takes a moment); a
# changed script builds it again. The sources come from the package registry this machine already
# uses: its source index is switched on for the download (a copy of the registry's entry with
# "deb-src") and switched off again afterwards. GoogleTest comes from the googletest package's
# sources in /usr/src, nlohmann-json from its -dev package's headers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$(mkdir -p "${1:-$root/build/windows-deps}" && cd "${1:-$root/build/windows-deps}" && pwd)"
prefix="$dest/prefix"
toolchain="$root/cmake/windows-toolchain.cmake"
host=x86_64-w64-mingw32
jobs="$(nproc)"

stamp="$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
if [ -f "$dest/stamp" ] && [ "$(cat "$dest/stamp")" = "$stamp" ] && [ -d "$prefix/lib" ]; then
  echo "[windows-deps] dipakai lagi: $prefix"
  exit 0
fi
rm -rf "$prefix" "$dest/build" "$dest/stamp"
mkdir -p "$dest/src" "$dest/build" "$prefix/include" "$prefix/lib"
log="$dest/build.log"
: >"$log"
step() {  # step TEXT COMMAND...: one line on the terminal, the command's output in the log
  echo "[windows-deps] $1"
  echo "=== $1" >>"$log"
  # In a subshell of its own, so that its first failing command ends it (set -e).
  ("${@:2}") >>"$log" 2>&1 &
  if ! wait $!; then
    echo "[windows-deps] gagal: $1 (lihat $log)" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

# ---------------------------------------------------------------- sources
# Source packages, each with the versions to try first: the security archive does not serve the
# source of every package it lists, so the version of the release itself stays a fallback.
packages=(libsodium zlib libpng1.6 libharu libxlsxwriter fmtlib curl mariadb cpp-httplib)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
srclist=/etc/apt/sources.list.d/kelantra-windows-deb-src.sources
fetch_sources() {
  local need=()
  for p in "${packages[@]}"; do
    compgen -G "$dest/src/$p/*.orig.tar.*" >/dev/null || need+=("$p")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  # The registry entries already in use (deb822 or one-line form), as source entries.
  local entries="" list=/etc/apt/sources.list.d/kelantra-windows-deb-src.list
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    entries="$(sed 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)"
  elif [ -f /etc/apt/sources.list ]; then
    entries="$(sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list)"
    srclist="$list"
  fi
  [ -n "$entries" ] || { echo "tidak ada sumber paket Debian di /etc/apt" >&2; return 1; }
  trap '$sudo rm -f "$srclist"' EXIT
  printf '%s\n' "$entries" | $sudo tee "$srclist" >/dev/null
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  for p in "${need[@]}"; do
    local dir="$dest/src/$p" versions got=""
    mkdir -p "$dir"
    versions="$(apt-cache showsrc "$p" | awk '/^Version:/{print $2}' | sort -rV -u)"
    for v in $versions; do
      rm -f "$dir"/*
      if (cd "$dir" && apt-get source -qq --download-only "$p=$v"); then got="$v"; break; fi
    done
    # No version came whole: a source whose Debian part is not served is still usable when its
    # upstream part came.
    if [ -z "$got" ]; then
      for v in $versions; do
        rm -f "$dir"/*
        (cd "$dir" && apt-get source -qq --download-only "$p=$v") || true
        if compgen -G "$dir/*.orig.tar.*" >/dev/null; then got="$v (tanpa bagian Debian)"; break; fi
      done
    fi
    [ -n "$got" ] || { echo "sumber paket $p tidak bisa diunduh" >&2; return 1; }
    echo "sumber $p $got"
  done
  $sudo rm -f "$srclist"
  trap - EXIT
}
step "mengunduh sumber paket Debian" fetch_sources

# Unpacks a source package into build/NAME (Debian's patches applied when its Debian part is
# there, else the upstream part alone) and prints that folder.
unpack() {
  local p="$1" out="$dest/build/$1"
  rm -rf "$out"
  local dsc
  dsc="$(compgen -G "$dest/src/$p/*.dsc" | head -n1 || true)"
  if [ -n "$dsc" ] && compgen -G "$dest/src/$p/*.debian.tar.*" >/dev/null; then
    dpkg-source --no-check -x "$dsc" "$out" >/dev/null
  else
    mkdir -p "$out"
    tar -xf "$(compgen -G "$dest/src/$p/*.orig.tar.*" | head -n1)" -C "$out" --strip-components=1
  fi
  echo "$out"
}

# ---------------------------------------------------------------- builds
zlib_args=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
cmake_lib() {  # cmake_lib SOURCE_DIR [OPTIONS...]: configure, build and install one CMake project
  local src="$1"; shift
  local bdir="$src/_build"
  cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKEL_WINDOWS_DEPS="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR= "$@"
  cmake --build "$bdir" -j "$jobs"
  cmake --install "$bdir"
}

build_zlib() {
  local s; s="$(unpack zlib)"
  (cd "$s" && CHOST="$host" CC="$host-gcc-posix" AR="$host-ar" RANLIB="$host-ranlib" ./configure --static --prefix="$prefix" \
     && make -j "$jobs" libz.a && make install)
}

build_sodium() {
  local s; s="$(unpack libsodium)"
  (cd "$s" && ./autogen.sh -s && ./configure --host="$host" --prefix="$prefix" --disable-shared --enable-static \
     --disable-dependency-tracking CC="$host-gcc-posix" && make -j "$jobs" && make install)
}

build_png() {
  cmake_lib "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    "${zlib_args[@]}"
}

build_haru() {
  cmake_lib "$(unpack libharu)" -DLIBHPDF_SHARED=OFF -DLIBHPDF_STATIC=ON -DLIBHPDF_EXAMPLES=OFF \
    -DPNG_LIBRARY="$prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include" "${zlib_args[@]}"
}

build_xlsxwriter() {
  cmake_lib "$(unpack libxlsxwriter)" -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF "${zlib_args[@]}"
}

build_fmt() {
  cmake_lib "$(unpack fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF
}

build_curl() {
  cmake_lib "$(unpack curl)" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
    -DCURL_USE_GSSAPI=OFF -DENABLE_UNIX_SOCKETS=OFF "${zlib_args[@]}"
}

# MariaDB Connector/C, the libmariadb folder of the MariaDB sources: TLS through Schannel, the
# authentication plugins a MariaDB or MySQL 8 server asks for built in (clear-text passwords stay
# out), nothing that would pull in curl.
build_mariadb() {
  local s; s="$(unpack mariadb)"
  cmake_lib "$s/libmariadb" -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF -DWITH_EXTERNAL_ZLIB=ON -DWITH_CURL=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_CURL=ON -DCLIENT_PLUGIN_DIALOG=STATIC -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC \
    -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF -DCLIENT_PLUGIN_ZSTD=OFF \
    -DCLIENT_PLUGIN_REMOTE_IO=OFF "${zlib_args[@]}"
  rm -rf "$s"  # 115 MB of server sources, only its client folder was needed
}

build_headers() {
  local s; s="$(unpack cpp-httplib)"
  install -m 644 "$s/httplib.h" "$prefix/include/"
  cp -r /usr/include/nlohmann "$prefix/include/"
}

build_gtest() {
  rm -rf "$dest/build/googletest"
  cmake -S /usr/src/googletest -B "$dest/build/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKEL_WINDOWS_DEPS="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DCMAKE_CROSSCOMPILING_EMULATOR=
  cmake --build "$dest/build/googletest" -j "$jobs"
  cmake --install "$dest/build/googletest"
}

step "zlib" build_zlib
step "libsodium" build_sodium
step "libpng" build_png
step "libharu" build_haru
step "libxlsxwriter" build_xlsxwriter
step "fmt" build_fmt
step "curl (Schannel)" build_curl
step "MariaDB Connector/C" build_mariadb
step "cpp-httplib, nlohmann-json" build_headers
step "GoogleTest" build_gtest

rm -rf "$dest/build"
echo "$stamp" >"$dest/stamp"
echo "[windows-deps] selesai: $prefix ($(du -sh "$prefix" | cut -f1))"
