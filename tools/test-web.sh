#!/usr/bin/env bash
# The web game's end-to-end test: builds it (tools/build-web.sh; the
# libraries come from the cache after the first time), serves it with the
# real research server on 127.0.0.1 and plays a new player's visit in
# headless Chromium (tests/web/play.mjs). Needs the desktop build's
# research server (build/ by default).
#   tools/test-web.sh [DESKTOP_BUILD_DIR] [WEB_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
desktop=${1:-build}
web=${2:-build-web}
server_bin=$desktop/app/server/altuvo-research-server
[ -x "$server_bin" ] || { echo "test-web: $server_bin missing: build the desktop first" >&2; exit 1; }

# The whole web step is time-boxed: a cold library build (11-13 min on 4 cores)
# plus the game and the browser run.
timeout "${ALTUVO_WEB_BUILD_SECONDS:-2400}" bash tools/build-web.sh "$web"

out=$(mktemp -d "${TMPDIR:-/tmp}/altuvo-web-test-XXXXXX")
mkdir -p "$out/server"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$server_bin" serve --bind 127.0.0.1 --port "$port" --data-dir "$out/server" --web-root "$web/web" \
  > "$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q "serving" "$out/server.log" 2>/dev/null && break
  sleep 0.1
done
echo "test-web: game at http://127.0.0.1:$port/ (output in $out)"
status=0
timeout "${ALTUVO_WEB_TEST_SECONDS:-480}" env NODE_PATH=/usr/share/nodejs \
  node tests/web/play.mjs "http://127.0.0.1:$port/" "$out" "$server_bin" "$out/server" || status=$?
echo "test-web: screenshots and console in $out"
exit "$status"
