#!/usr/bin/env bash
# Builds the web game (WebAssembly + WebGL2) into build-web/ (or $1):
# the libraries once into a cache folder outside the clone, then the game
# with emcmake from the same CMakeLists as the desktop.
#
#   tools/build-web.sh [BUILD_DIR]        the page is BUILD_DIR/web/index.html
#   ALTUVO_WEB_CACHE=DIR                  library cache (default ~/.cache/altuvo-web)
#   ALTUVO_WEB_DEPS_ONLY=1                stop after the libraries
#   JOBS=N                                parallel jobs (default: 4, at most nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-web}
CACHE=${ALTUVO_WEB_CACHE:-${HOME:-/root}/.cache/altuvo-web}
JOBS=${JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
export JOBS NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

command -v emcc > /dev/null || { echo "build-web: emcc not found (tools/install-deps.sh installs emscripten)" >&2; exit 1; }

# The cache key: the recipe and the toolchain. A changed recipe or a new
# emscripten builds a fresh prefix beside the old one.
KEY=$( { cat tools/web-deps.sh; emcc --version 2>/dev/null | sed -n 1p; } | sha256sum | cut -c1-16)
DEPS=$CACHE/deps-$KEY
if [ ! -f "$DEPS/prefix/.complete" ]; then
  echo "build-web: building the libraries into $DEPS (once per recipe)"
  bash tools/web-deps.sh "$DEPS/prefix"
else
  echo "build-web: libraries from $DEPS"
fi
[ "${ALTUVO_WEB_DEPS_ONLY:-0}" = 1 ] && exit 0

emcmake cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DALTUVO_WEB_PREFIX="$DEPS/prefix" -DALTUVO_TESTS=OFF -DALTUVO_BENCH=OFF
cmake --build "$BUILD" -j"$JOBS" --target altuvo
echo "build-web: $BUILD/web/index.html"
