#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/install-deps.sh

# ALTUVO_PRUNE_BUILDS=1 (CI) drops each sanitizer build once its tests have
# run, for machines with little disk.
prune() {
  if [ "${ALTUVO_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "$1"; fi
  df -h . | tail -1
}

# ctest runs each case in a process of its own, which hides class-level state
# that one case leaves to the next: every test program also runs once whole.
whole_programs() {
  local build=$1 failed=0 program
  while IFS= read -r program; do
    echo "== whole program: ${program#"$build"/}"
    if ! (cd "$(dirname "$program")" && "$program" --gtest_brief=1); then
      echo "FAILED as one process: $program" >&2
      failed=1
    fi
  done < <(find "$build/tests" -type f -name 'test_*' -perm -u+x | sort)
  return $failed
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)
whole_programs "$PWD/build"

if [ "${ALTUVO_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DALTUVO_SANITIZE=ON -DALTUVO_BENCH=OFF
  cmake --build build-asan -j"$jobs"
  (cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$jobs" --timeout 600)
  UBSAN_OPTIONS=print_stacktrace=1 whole_programs "$PWD/build-asan"
  prune build-asan
fi

# Under ThreadSanitizer, the two places where threads meet: the main-thread
# dispatcher's queue, and the research server's group commit (request
# threads, the committer, the syncing thread and the store's checkpoints).
if [ "${ALTUVO_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DALTUVO_TSAN=ON -DALTUVO_TESTS=ON -DALTUVO_BENCH=OFF
  cmake --build build-tsan -j"$jobs" --target test_profile_dispatcher test_server_store
  TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/profile/dispatcher/test_profile_dispatcher
  (cd build-tsan/tests/server/store && TSAN_OPTIONS=halt_on_error=1 ./test_server_store --gtest_brief=1)
  prune build-tsan
fi

# The web game: built with emscripten (libraries cached outside the clone)
# and played in headless Chromium against the research server built above:
# a new player's visit through the touch drags, the crash, the server's
# lines and a reload (about 3 minutes; ALTUVO_WEB_TEST_PART=menu stops at
# scenario A's presentation, ALTUVO_SKIP_WEB=1 skips the web game).
if [ "${ALTUVO_SKIP_WEB:-0}" != 1 ]; then
  ALTUVO_WEB_TEST_PART=${ALTUVO_WEB_TEST_PART:-all} bash tools/test-web.sh build build-web
fi
