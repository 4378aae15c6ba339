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

data="${XDG_DATA_HOME:-$HOME/.local/share}/altuvo"
mkdir -p "$data/research-server"
build/app/server/altuvo-research-server serve --data-dir "$data/research-server" > "$data/research-server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
# The local speech service the game's [speech] settings point at (127.0.0.1:8790).
build/app/speech/altuvo-speech-server serve > "$data/speech-server.log" 2>&1 &
speech=$!
trap 'kill $server $speech 2>/dev/null || true' EXIT
build/app/altuvo "$@"
