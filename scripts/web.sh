#!/usr/bin/env bash
# Builds the web page into build-web/ (lilyhop.html, .js, .wasm, the packed assets in .data, the
# manifest, icons and service worker that make it installable and playable offline, each text
# with a .gz and a .br copy); the CMake tree is build-web-cmake/. LILYHOP_MONTH_HOST names the
# month service's host (none by default: the page asks for no month).
#
# Everything comes from Debian: Emscripten itself, and the sources of the libraries the engine
# links (SDL2, SDL2_image, SDL2_ttf with FreeType, Box2D, OpenSSL's libcrypto). Emscripten's
# "ports" would download their own copies from the internet, so they are never used: each library
# is built here from its Debian source and kept in
#   ${XDG_CACHE_HOME:-$HOME/.cache}/lilyhop-web/
# keyed by Emscripten's version and each library's Debian version. A second run, or a fresh clone
# on the same machine, builds only the game. WEB_JOBS sets the build's parallel jobs (4).
set -Eeuo pipefail
cd "$(dirname "$0")/.."

jobs="${WEB_JOBS:-4}"
source scripts/apt.sh

# --- Debian packages ---------------------------------------------------------------------------
bash scripts/deps.sh
mapfile -t need < <(missing_packages emscripten node-acorn dpkg-dev xz-utils nlohmann-json3-dev libcli11-dev \
  fonts-dejavu-core gzip brotli)
apt_install "${need[@]}"

# The sources come from the same Debian archive the machine installs from: a deb-src entry of its
# own beside the machine's list, so nothing the machine had is edited.
src_list=/etc/apt/sources.list.d/lilyhop-web-src.sources
if [ ! -f "$src_list" ]; then
  uri="" suites="" keyring=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # The first stanza that names the main archive (not the security one).
    read -r uri suites keyring < <(awk '
      /^URIs:/ {u=$2} /^Suites:/ {s=""; for (i=2;i<=NF;i++) s=s (i>2?",":"") $i}
      /^Signed-By:/ {k=$2}
      /^$/ { if (u !~ /security/ && u != "" && !done) {print u, s, k; done=1} u=""; s=""; k="" }
      END { if (!done && u != "") print u, s, k }' /etc/apt/sources.list.d/debian.sources)
  elif [ -f /etc/apt/sources.list ]; then
    read -r uri suites < <(awk '$1=="deb" && $2 !~ /security/ {print $2, $3; exit}' /etc/apt/sources.list)
  fi
  if [ -z "$uri" ]; then
    echo "web.sh: cannot find the Debian archive in the machine's apt sources" >&2
    exit 1
  fi
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: ${suites//,/ }"
    echo "Components: main"
    if [ -n "$keyring" ]; then echo "Signed-By: $keyring"; fi
  } | $sudo tee "$src_list" >/dev/null
  $sudo apt-get update -q
fi

# Emscripten's JavaScript tools load Debian's node modules (acorn); a Node that did not come
# from Debian does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# --- Where things are kept ---------------------------------------------------------------------
cache="${XDG_CACHE_HOME:-$HOME/.cache}/lilyhop-web"
# sed reads the whole text: with head, emcc could write into a closed pipe and fail the build.
em_version="$(emcc --version | sed -nE '1s/.* ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p')"
# Emscripten links against system libraries (libc, libc++, its GL and OpenAL on the browser) it
# keeps in a cache. Debian's package ships that cache complete and frozen, so nothing is built
# into it; should a build of Emscripten come without one, it gets a writable cache of its own
# beside the libraries.
em_config_cache="$(em-config CACHE 2>/dev/null || true)"
if [ -z "$em_config_cache" ] || [ ! -f "$em_config_cache/sysroot/lib/wasm32-emscripten/libc.a" ]; then
  export EM_CACHE="$cache/emcache-$em_version"
  export EM_FROZEN_CACHE=0
  mkdir -p "$EM_CACHE"
fi
prefix="$cache/emscripten-$em_version"
srcdir="$cache/src"
mkdir -p "$prefix/stamps" "$srcdir"

# The Debian source version of a package, as apt knows it.
src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

# Unpacks a Debian source package (patches applied) under $srcdir and prints its directory.
fetch_source() {
  local pkg="$1" ver="$2" upstream dir
  upstream="${ver#*:}"
  upstream="${upstream%-*}"
  dir="$srcdir/$pkg-$upstream"
  if [ ! -d "$dir" ]; then
    if ! (cd "$srcdir" && apt-get source -q "$pkg=$ver" >"$srcdir/$pkg.log" 2>&1); then
      echo "web.sh: apt-get source $pkg=$ver failed; the log is $srcdir/$pkg.log" >&2
      exit 1
    fi
  fi
  echo "$dir"
}

cmake_lib() {
  local dir="$1"
  shift
  rm -rf "$dir/build-web"
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/build-web.log"
  cmake --build "$dir/build-web" -j "$jobs" >>"$dir/build-web.log"
  cmake --install "$dir/build-web" >>"$dir/build-web.log"
}

# build_lib PACKAGE FUNCTION: builds one library once per Debian version.
build_lib() {
  local pkg="$1" fn="$2" ver dir stamp start
  ver="$(src_version "$pkg")"
  if [ -z "$ver" ]; then
    # The deb-src entry may be there without its lists fetched yet.
    $sudo apt-get update -q >/dev/null
    ver="$(src_version "$pkg")"
  fi
  if [ -z "$ver" ]; then
    echo "web.sh: apt knows no source package $pkg (is the deb-src entry there?)" >&2
    exit 1
  fi
  stamp="$prefix/stamps/$pkg-$ver"
  if [ -f "$stamp" ]; then
    return
  fi
  start=$SECONDS
  dir="$(fetch_source "$pkg" "$ver")"
  echo "Building $pkg $ver for the web ..."
  trap 'echo "web.sh: building '"$pkg"' failed; the log is '"$dir"'/build-web.log" >&2' ERR
  "$fn" "$dir"
  trap - ERR
  rm -f "$prefix/stamps/$pkg-"*
  touch "$stamp"
  echo "  $pkg built in $((SECONDS - start)) s"
}

web_sdl2() {
  cmake_lib "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=ON
}
web_box2d() {
  cmake_lib "$1" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}
web_freetype() {
  cmake_lib "$1" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
web_sdl2_ttf() {
  cmake_lib "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFreetype_DIR="$prefix/lib/cmake/freetype"
}
web_sdl2_image() {
  # PNG and SVG only, with the decoders the source carries (stb_image, nanosvg; miniz to save).
  cmake_lib "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
}
web_openssl() {
  # libcrypto alone, for SHA-256: portable C (no assembly), no threads, no sockets.
  local dir="$1"
  (
    cd "$dir"
    make distclean >/dev/null 2>&1 || true
    emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-async \
      no-sock no-tests no-ui-console no-afalgeng no-module no-legacy \
      --prefix="$prefix" --libdir=lib >"$dir/build-web.log" 2>&1
    # Emscripten's compiler is clang; Configure's cross prefix would double it.
    emmake make -j "$jobs" build_generated libcrypto.a CROSS_COMPILE= >>"$dir/build-web.log" 2>&1
    mkdir -p "$prefix/lib" "$prefix/include"
    cp libcrypto.a "$prefix/lib/"
    rm -rf "$prefix/include/openssl"
    cp -r include/openssl "$prefix/include/"
  )
}

build_lib libsdl2 web_sdl2
build_lib box2d web_box2d
build_lib freetype web_freetype
build_lib libsdl2-ttf web_sdl2_ttf
build_lib libsdl2-image web_sdl2_image
build_lib openssl web_openssl

# The header-only libraries come from the system; only their own directories are shown to the
# compiler (the rest of /usr/include is the native C library and must stay out of sight).
mkdir -p "$prefix/headers"
ln -sfn /usr/include/nlohmann "$prefix/headers/nlohmann"
ln -sfn /usr/include/CLI "$prefix/headers/CLI"

# --- The game ------------------------------------------------------------------------------------
# The CMake tree (its cache, its objects, the libraries) stays out of the folder that is served:
# build-web/ holds the page's own files and their precompressed copies, nothing else.
tree="${BUILD_WEB_TREE:-build-web-cmake}"
page="${BUILD_WEB:-build-web}"
emcmake cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DLILYHOP_WEB_PREFIX="$prefix" -DLILYHOP_BUILD_TESTS=OFF -DLILYHOP_BUILD_TOOLS=OFF \
  -DLILYHOP_MONTH_HOST="${LILYHOP_MONTH_HOST-}" >/dev/null
cmake --build "$tree" -j "$jobs"
files=(lilyhop.html lilyhop.js lilyhop.wasm lilyhop.data)
for f in "${files[@]}"; do
  if [ ! -s "$tree/$f" ]; then
    echo "web.sh: $tree/$f was not made" >&2
    exit 1
  fi
done

# A fresh folder each time: nothing of an older build (or of the CMake tree it once was) stays.
rm -rf "$page"
mkdir -p "$page/icons"
for f in "${files[@]}"; do cp "$tree/$f" "$page/$f"; done
# What makes it installable: the manifest and the icons (made by `lilyhop_art --icons web/icons`).
cp web/manifest.webmanifest "$page/"
cp web/icons/*.png "$page/icons/"
files+=(manifest.webmanifest)

# The service worker keeps every file under the hash of its content for offline play.
listing="$(cd "$page" && for f in "${files[@]}" icons/*.png; do
  printf '["%s","%s"]\n' "$f" "$(sha256sum "$f" | cut -c1-16)"
done)"
build_hash="$(printf '%s' "$listing" | sha256sum | cut -c1-16)"
sed -e "s/@BUILD@/$build_hash/" -e "s|@FILES@|[$(printf '%s' "$listing" | paste -sd,)]|" web/sw.js >"$page/sw.js"
files+=(sw.js)

# Precompressed copies beside each file, for a server that sends them as they are (-n: no name
# or time inside, so the same build gives the same bytes).
printf '%-22s %10s %10s %10s\n' file bytes gzip brotli
for f in "${files[@]}"; do
  gzip -9 -n -k "$page/$f"
  br="-"
  if command -v brotli >/dev/null 2>&1; then
    brotli -q 11 -k "$page/$f"
    br="$(stat -c %s "$page/$f.br")"
  fi
  printf '%-22s %10d %10d %10s\n' "$f" "$(stat -c %s "$page/$f")" "$(stat -c %s "$page/$f.gz")" "$br"
done
