#!/usr/bin/env bash
# Synthesises the game's sounds with sox from a recipe list.
# Usage: make_sounds.sh LIST OUTDIR
#
# Every sound ends up as OUTDIR/Name.wav, 44.1 kHz mono 16-bit. A recipe is
# either one line of sox effects applied to silence:
#
#   Click: synth 0.03 sine 2000 fade 0 0.03 0.025
#
# or a name alone followed by indented steps, each making one named part:
#
#   Hum:
#       low  = synth 7 brownnoise lowpass 300
#       tone = synth 7 sine 110 vol 0.2
#       both = mix low tone : gain -n -3
#       hum  = loop both 6 1
#
# Steps:
#   P = synth ARGS...          sox effects applied to silence (starts with synth)
#   P = mix A B... [: FX...]   the parts summed at full level, then effects
#   P = cat A B... [: FX...]   the parts one after the other, then effects
#   P = from A : FX...         part A through effects
#   P = loop A LENGTH FADE     the first LENGTH seconds of A made to loop
#                              seamlessly: A's next FADE seconds are blended
#                              into its start (A must last LENGTH + FADE)
# The last step's part is the sound. Random generators are seeded (-R) so
# every build makes the same files; any clipping fails the build, so levels
# are set in the recipes, not left to chance.
set -euo pipefail
set -f   # recipe words are split on blanks, never globbed
list=$1; out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Parts are kept as 32-bit float so the steps lose no precision.
part_fmt=(-r 44100 -c 1 -e floating-point -b 32)
lineno=0

fail() { echo "make_sounds.sh: $list:$lineno: $*" >&2; exit 1; }

run_sox() {
    local err
    if ! err=$(sox -R -V2 "$@" 2>&1); then fail "sox failed: $err"; fi
    if [[ "$err" == *clipped* ]]; then fail "clipping: $err"; fi
    return 0
}

part_file() {
    [[ "$1" =~ ^[A-Za-z0-9_]+$ ]] || fail "bad part name '$1'"
    echo "$work/$sound.$1.wav"
}

input_file() {
    local f; f=$(part_file "$1")
    [[ -f "$f" ]] || fail "part '$1' is not made yet"
    echo "$f"
}

# step PART OP ARGS...: makes one part.
step() {
    local part=$1 op=$2; shift 2
    local target; target=$(part_file "$part")
    local inputs=() fx=() seen_colon=0 a
    for a in "$@"; do
        if [[ $seen_colon == 0 && "$a" == ":" ]]; then seen_colon=1; continue; fi
        if [[ $seen_colon == 0 ]]; then inputs+=("$a"); else fx+=("$a"); fi
    done
    case "$op" in
        synth)
            run_sox -r 44100 -c 1 -n "${part_fmt[@]}" "$target" synth "$@" ;;
        mix)
            (( ${#inputs[@]} >= 2 )) || fail "mix needs two parts or more"
            local args=() i
            for i in "${inputs[@]}"; do args+=(-v 1 "$(input_file "$i")"); done
            run_sox -m "${args[@]}" "${part_fmt[@]}" "$target" "${fx[@]}" ;;
        cat)
            (( ${#inputs[@]} >= 1 )) || fail "cat needs a part"
            local args=() i
            for i in "${inputs[@]}"; do args+=("$(input_file "$i")"); done
            run_sox "${args[@]}" "${part_fmt[@]}" "$target" "${fx[@]}" ;;
        from)
            (( ${#inputs[@]} == 1 && ${#fx[@]} >= 1 )) || fail "from needs one part and effects"
            run_sox "$(input_file "${inputs[0]}")" "${part_fmt[@]}" "$target" "${fx[@]}" ;;
        loop)
            (( $# == 3 )) || fail "loop needs PART LENGTH FADE"
            local src len fade body
            src=$(input_file "$1"); len=$2; fade=$3
            body=$(awk -v l="$len" -v f="$fade" 'BEGIN { if (f <= 0 || l <= f) exit 1; printf "%.6f", l - f }') \
                || fail "loop needs 0 < FADE < LENGTH"
            # Equal-power blend of the material just past the loop point into
            # the start, so the end runs on into the start without a seam.
            run_sox "$src" "${part_fmt[@]}" "$work/head.wav" trim 0 "$fade" fade q "$fade"
            run_sox "$src" "${part_fmt[@]}" "$work/tail.wav" trim "$len" "$fade" fade q 0 "$fade" "$fade"
            run_sox -m -v 1 "$work/head.wav" -v 1 "$work/tail.wav" "${part_fmt[@]}" "$work/blend.wav"
            run_sox "$src" "${part_fmt[@]}" "$work/body.wav" trim "$fade" "$body"
            run_sox "$work/blend.wav" "$work/body.wav" "${part_fmt[@]}" "$target" ;;
        *)
            fail "unknown step '$op'" ;;
    esac
    last=$target
}

finish() {
    [[ -n "$sound" ]] || return 0
    [[ -n "$last" ]] || fail "sound '$sound' has no steps"
    run_sox "$last" -r 44100 -c 1 -e signed-integer -b 16 "$out/$sound.wav"
    sound=""; last=""
}

sound=""; last=""
while IFS= read -r line || [[ -n "$line" ]]; do
    lineno=$((lineno + 1))
    [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
    if [[ "$line" =~ ^[[:space:]] ]]; then
        [[ -n "$sound" ]] || fail "step outside a sound"
        [[ "$line" == *=* ]] || fail "a step reads 'part = op args'"
        name=$(echo "${line%%=*}" | xargs)
        # shellcheck disable=SC2206
        words=(${line#*=})
        (( ${#words[@]} >= 1 )) || fail "empty step"
        step "$name" "${words[@]}"
        continue
    fi
    finish
    [[ "$line" == *:* ]] || fail "a sound starts with 'Name:'"
    sound=$(echo "${line%%:*}" | xargs)
    [[ "$sound" =~ ^[A-Za-z0-9_]+$ ]] || fail "bad sound name '$sound'"
    # shellcheck disable=SC2206
    words=(${line#*:})
    if (( ${#words[@]} > 0 )); then
        [[ "${words[0]}" == synth ]] || fail "a one-line sound starts with synth"
        step main "${words[@]}"
        finish
    fi
done < "$list"
finish
