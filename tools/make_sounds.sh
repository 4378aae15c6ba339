#!/usr/bin/env bash
# Synthesises the game's sounds with sox from a list of "Name: sox effects".
# Usage: make_sounds.sh LIST OUTDIR
set -euo pipefail
list=$1; out=$2
mkdir -p "$out"
while IFS= read -r line; do
  [[ -z "$line" || "$line" == \#* ]] && continue
  name=${line%%:*}; args=${line#*:}
  # shellcheck disable=SC2086
  sox -n -r 44100 -c 1 -b 16 "$out/$name.wav" $args
done < "$list"
