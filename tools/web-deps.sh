#!/usr/bin/env bash
# Builds the C and C++ libraries the web game links, for WebAssembly, from
# Debian's source packages with Debian's emscripten. Nothing comes from
# anywhere but the Debian archive; no emscripten port is used.
#
#   tools/web-deps.sh PREFIX_DIR     (normally called by tools/build-web.sh)
#
# Writes PREFIX_DIR/{include,lib} and, beside it, src/, build/ and logs/.
# PREFIX_DIR/.complete marks a finished prefix. The prefix depends only on
# this file, the Debian source versions and the emscripten version, so
# build-web.sh keys its cache folder by a hash of those.
set -euo pipefail
PREFIX=$1
ROOT=$(dirname "$PREFIX")
JOBS=${JOBS:-4}
SRC=$ROOT/src; BLD=$ROOT/build; LOGS=$ROOT/logs; APTDIR=$ROOT/../debian-sources
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC" "$BLD" "$LOGS" "$APTDIR"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}   # emcc's tools need Debian's acorn

# Each library: a function, its log in logs/NAME.log, its time printed.
run() {
  local name=$1; shift
  local t0=$SECONDS rc=0
  # a subshell with errexit of its own: any failing command fails the step
  ( set -euo pipefail; "$@" ) > "$LOGS/$name.log" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "web-deps: $name built in $((SECONDS - t0)) s"
  else
    echo "web-deps: $name FAILED, last lines of $LOGS/$name.log:" >&2
    tail -25 "$LOGS/$name.log" >&2
    return 1
  fi
}

# --- Debian source packages, through a private apt state: the deb-src lines
# are made from the suites the system already uses; /etc/apt stays untouched.
SOURCE_PACKAGES=(bullet libsdl2 sqlite3 imgui openssl tinyxml2 kissfft libsndfile tinygltf libstb)
fetch_sources() {
  local list=$APTDIR/sources.list
  : > "$list"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # deb822: one stanza per URI with its suites
    awk '/^URIs:/{u=$2} /^Suites:/{for(i=2;i<=NF;i++) s=s" "$i} /^Components:/{c=""; for(i=2;i<=NF;i++) c=c" "$i}
         /^$/{if(u!=""){n=split(s,a," "); for(i=1;i<=n;i++) print "deb-src " u " " a[i] c}; u=""; s=""}
         END{if(u!=""){n=split(s,a," "); for(i=1;i<=n;i++) print "deb-src " u " " a[i] c}}' \
      /etc/apt/sources.list.d/debian.sources >> "$list"
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >> "$list"
  fi
  [ -s "$list" ] || { echo "no apt sources found to derive deb-src lines from"; return 1; }
  cat "$list"
  mkdir -p "$APTDIR/lists/partial"
  # The release suite alone, for a package whose newer upload a mirror lacks.
  grep -E '^deb-src [^ ]+ [a-z]+ ' "$list" | grep -vE ' [a-z]+-(updates|security|backports) ' | head -1 > "$APTDIR/release.list"
  local apt=(-o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$APTDIR/lists" -o APT::Sandbox::User=root)
  local rel=(-o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$APTDIR/lists-release" -o APT::Sandbox::User=root)
  mkdir -p "$APTDIR/lists-release/partial"
  apt-get -o Dir::Etc::SourceList="$list" "${apt[@]}" update
  local released=0
  cd "$APTDIR"
  for p in "${SOURCE_PACKAGES[@]}"; do
    ls "$APTDIR/${p}"_*.dsc > /dev/null 2>&1 && continue
    rm -f "$APTDIR/${p}"_*
    if ! apt-get -o Dir::Etc::SourceList="$list" "${apt[@]}" source --download-only "$p"; then
      rm -f "$APTDIR/${p}"_*
      if [ "$released" = 0 ]; then apt-get -o Dir::Etc::SourceList="$APTDIR/release.list" "${rel[@]}" update; released=1; fi
      apt-get -o Dir::Etc::SourceList="$APTDIR/release.list" "${rel[@]}" source --download-only "$p"
    fi
  done
  rm -rf "$SRC"; mkdir -p "$SRC"; cd "$SRC"
  for p in "${SOURCE_PACKAGES[@]}"; do
    # the newest downloaded version of each package
    local dsc
    dsc=$(ls "$APTDIR/${p}"_*.dsc | sort -V | tail -1)
    dpkg-source --no-check -x "$dsc" > /dev/null
  done
  ls "$SRC"
}
srcdir() { ls -d "$SRC/$1"-[0-9]* | sort -V | tail -1; }

CM=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF)

build_sdl2() {
  # threads off: WebAssembly threads need cross-origin isolation headers
  emcmake cmake -S "$(srcdir libsdl2)" -B "$BLD/sdl2" "${CM[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  cmake --build "$BLD/sdl2" -j"$JOBS"
  cmake --install "$BLD/sdl2"
}
build_bullet() {
  emcmake cmake -S "$(srcdir bullet)" -B "$BLD/bullet" "${CM[@]}" \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_GLUT=OFF -DINSTALL_LIBS=ON
  cmake --build "$BLD/bullet" -j"$JOBS"
  cmake --install "$BLD/bullet"
}
build_sqlite() {
  # the amalgamation is generated on the host (tclsh), then compiled for wasm
  mkdir -p "$BLD/sqlite"; cd "$BLD/sqlite"
  "$(srcdir sqlite3)/configure" --disable-tcl
  make -j"$JOBS" sqlite3.c
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -c sqlite3.c -o sqlite3.o
  emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h "$PREFIX/include/"
}
build_imgui() {
  local s; s=$(srcdir imgui)
  mkdir -p "$BLD/imgui" "$PREFIX/include/imgui/backends"
  local f
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_opengl3; do
    em++ -std=c++20 -O2 -DIMGUI_IMPL_OPENGL_ES3 -I"$s" -c "$s/$f.cpp" -o "$BLD/imgui/$(basename "$f").o"
  done
  emar rcs "$PREFIX/lib/libimgui.a" "$BLD"/imgui/*.o
  cp "$s"/imgui.h "$s"/imconfig.h "$s"/imgui_internal.h "$s"/imstb_*.h "$PREFIX/include/imgui/"
  cp "$s/backends/imgui_impl_opengl3.h" "$s/backends/imgui_impl_opengl3_loader.h" "$PREFIX/include/imgui/backends/" 2>/dev/null \
    || cp "$s/backends/imgui_impl_opengl3.h" "$PREFIX/include/imgui/backends/"
}
build_openssl() {
  # libcrypto only, portable C, no threads, no sockets
  local s; s=$(srcdir openssl)
  rm -rf "$BLD/openssl"; mkdir -p "$BLD/openssl"; cd "$BLD/openssl"
  CC=emcc CXX=em++ AR=emar RANLIB=emranlib perl "$s/Configure" linux-generic32 \
    no-asm no-threads no-shared no-dso no-engine no-tests no-ui-console no-afalgeng no-async no-sock \
    no-secure-memory -static --prefix="$PREFIX" --openssldir="$PREFIX/ssl" --libdir=lib
  make -j"$JOBS" build_generated
  make -j"$JOBS" libcrypto.a
  cp libcrypto.a "$PREFIX/lib/"
  mkdir -p "$PREFIX/include/openssl"
  cp "$s"/include/openssl/*.h include/openssl/*.h "$PREFIX/include/openssl/"
}
build_tinyxml2() {
  emcmake cmake -S "$(srcdir tinyxml2)" -B "$BLD/tinyxml2" "${CM[@]}" -Dtinyxml2_BUILD_TESTING=OFF
  cmake --build "$BLD/tinyxml2" -j"$JOBS"
  cmake --install "$BLD/tinyxml2"
}
build_kissfft() {
  emcmake cmake -S "$(srcdir kissfft)" -B "$BLD/kissfft" "${CM[@]}" -DKISSFFT_DATATYPE=float \
    -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF
  cmake --build "$BLD/kissfft" -j"$JOBS"
  cmake --install "$BLD/kissfft"
}
build_sndfile() {
  # WAV and the other built-in formats only: no external codecs
  emcmake cmake -S "$(srcdir libsndfile)" -B "$BLD/sndfile" "${CM[@]}" -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF \
    -DBUILD_REGTEST=OFF -DINSTALL_MANPAGES=OFF
  cmake --build "$BLD/sndfile" -j"$JOBS"
  cmake --install "$BLD/sndfile"
}
build_stb() {
  local s; s=$(srcdir libstb)
  mkdir -p "$BLD/stb" "$PREFIX/include/stb"
  cp "$s"/stb_*.h "$PREFIX/include/stb/"
  {
    echo '#define STB_IMAGE_IMPLEMENTATION';       echo '#include <stb_image.h>'
    echo '#define STB_IMAGE_WRITE_IMPLEMENTATION'; echo '#include <stb_image_write.h>'
  } > "$BLD/stb/stb.c"
  emcc -O2 -I"$PREFIX/include/stb" -c "$BLD/stb/stb.c" -o "$BLD/stb/stb.o"
  emar rcs "$PREFIX/lib/libstb.a" "$BLD/stb/stb.o"
}
build_tinygltf() {
  # built with its implementation (and the image loaders it uses from stb)
  cp "$(srcdir tinygltf)/tiny_gltf.h" "$PREFIX/include/"
  mkdir -p "$BLD/tinygltf"
  { echo '#define TINYGLTF_IMPLEMENTATION'; echo '#include <tiny_gltf.h>'; } > "$BLD/tinygltf/gltf.cc"
  em++ -std=c++20 -O2 -fexceptions -I"$PREFIX/include" -I"$PREFIX/include/stb" -c "$BLD/tinygltf/gltf.cc" -o "$BLD/tinygltf/gltf.o"
  emar rcs "$PREFIX/lib/libtinygltf.a" "$BLD/tinygltf/gltf.o"
}
build_headers() {
  # header-only libraries from the host's Debian packages, copied one folder
  # each (never the whole /usr/include, whose glibc headers break wasm)
  cp -r /usr/include/glm /usr/include/nlohmann "$PREFIX/include/"
}

run sources fetch_sources
# SDL2's configure is slow and single-threaded: it runs beside the others.
run sdl2 build_sdl2 & sdl_pid=$!
status=0
for lib in headers bullet sqlite imgui openssl tinyxml2 kissfft sndfile stb tinygltf; do
  run "$lib" "build_$lib" || status=1
done
wait "$sdl_pid" || status=1
[ "$status" -eq 0 ] || exit 1
touch "$PREFIX/.complete"
echo "web-deps: done in $SECONDS s: $PREFIX"
