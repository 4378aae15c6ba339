#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the content
# pipeline need. Idempotent; run as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libbullet-dev libopenal-dev libimgui-dev libglm-dev libepoxy-dev
  nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libssl-dev
  libstb-dev libsndfile1-dev libkissfft-dev libtinyxml2-dev libtinygltf-dev libtweeny-dev libopenxr-dev
  libegl-dev libegl1-mesa-dev libgles-dev libgl1-mesa-dri libpq-dev
  libmicrohttpd-dev nginx-light curl openssl chromium postgresql
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core librsvg2-bin sox xvfb xauth ca-certificates
  libespeak-ng-dev
  # the desktop link opener, run for real by the platform test
  xdg-utils
  # the web game (tools/build-web.sh) and its browser test; zlib for serving it
  zlib1g-dev emscripten ninja-build dpkg-dev tcl chromium node-ws nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ] || [ "${ALTUVO_APT_UPDATE:-0}" = 1 ]; then
  $SUDO apt-get update -q
fi
if ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  # Stale package lists are the usual cause: refresh once and retry.
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
