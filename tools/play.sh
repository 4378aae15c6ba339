#!/usr/bin/env bash
# Builds the game, starts the local research server it reports to, and
# opens the game window. Extra arguments go to the game (e.g. --size 1600x900).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target altuvo altuvo-research-server altuvo-speech-server content

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo 'No display here: run this on a desktop session, or play a script offscreen: SDL_VIDEODRIVER=offscreen build/app/altuvo --data-dir "$(mktemp -d)" --script tools/demo.script --screenshot demo.png' >&2
  exit 2
fi

# The research server keeps its own folder beside the game's, so removing the
# game's data (or resetting a player) never removes what a study collected.
share="${XDG_DATA_HOME:-$HOME/.local/share}"
server_data="$share/altuvo-research-server"
if [ -d "$share/altuvo/research-server" ] && [ ! -e "$server_data" ]; then
  mv "$share/altuvo/research-server" "$server_data"   # where earlier versions kept it
fi
mkdir -p "$server_data"
build/app/server/altuvo-research-server serve --data-dir "$server_data" > "$server_data/server.log" 2>&1 &
server=$!
# The local speech service the game's [speech] settings point at (127.0.0.1:8790).
game_data="$share/altuvo"
mkdir -p "$game_data"
build/app/speech/altuvo-speech-server serve > "$game_data/speech-server.log" 2>&1 &
speech=$!
# The game delivers its last lines before it exits; the research server is then
# asked to stop (SIGTERM) and allowed to finish the requests it has taken.
stop_servers() {
  kill -TERM "$speech" 2>/dev/null || true
  kill -TERM "$server" 2>/dev/null || return 0
  (sleep 5; kill -KILL "$server" 2>/dev/null) &
  local guard=$!
  wait "$server" 2>/dev/null || true
  kill "$guard" 2>/dev/null || true
}
trap stop_servers EXIT
status=0
build/app/altuvo "$@" || status=$?
exit $status
