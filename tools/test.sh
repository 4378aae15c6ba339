#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

if [ "${ALTUVO_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DALTUVO_SANITIZE=ON -DALTUVO_BENCH=OFF
  cmake --build build-asan -j"$jobs"
  (cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$jobs" --timeout 600)
fi

# The web game: built with emscripten (libraries cached outside the clone)
# and played in headless Chromium against the research server built above:
# a new player's visit through the touch drags, the crash, the server's
# lines and a reload (about 3 minutes; ALTUVO_WEB_TEST_PART=menu stops at
# scenario A's presentation, ALTUVO_SKIP_WEB=1 skips the web game).
if [ "${ALTUVO_SKIP_WEB:-0}" != 1 ]; then
  ALTUVO_WEB_TEST_PART=${ALTUVO_WEB_TEST_PART:-all} bash tools/test-web.sh build build-web
fi
