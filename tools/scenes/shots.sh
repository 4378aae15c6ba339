#!/usr/bin/env bash
# Screenshots of the game scenes from the main, belt and damage views, at
# 1280x720 and 2400x1080, rendered offscreen by the game itself:
#
#   tools/scenes/shots.sh BUILD_DIR OUT_DIR [SCENE...]
#
# The belt view is shown while the belt handle is dragged; the damage view
# after a crash in the authored (wrong) posture. A second run per scene
# drags every handle to the brace position and crashes from there.
set -euo pipefail
build=${1:?build dir}
out=${2:?output dir}
shift 2
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(Altuvo_Male Altuvo_Female Altuvo_Male_Alt Altuvo_Female_Alt)
mkdir -p "$out"
export ALTUVO_CONTENT_DIR="$build/content" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

run() {   # scene size script
    local data
    data=$(mktemp -d)
    timeout 300 "$build/app/altuvo" --data-dir "$data" --scene "$1" --size "$2" --script "$3" >/dev/null 2>&1 || true
    rm -rf "$data"
}

for scene in "${scenes[@]}"; do
    # The hands drag from the authored pose to the scenario's right value.
    # Scenario B bends the back more slowly per pixel.
    case $scene in
        *_Alt) hands="-34 -3"; back=-220 ;;
        *) hands="-90 8"; back=-160 ;;
    esac
    for size in 1280x720 2400x1080; do
        h=${size#*x}
        px() { python3 -c "print(round($1 * $h / 720))"; }   # script moves scale with the screen height
        tag="$out/${scene}_${size}"
        cat > "$tag.crash.txt" <<SCRIPT
at 3.5 screenshot ${tag}_main.png
at 4.0 drag @Belt $(px 60) 0 2.5
at 5.8 screenshot ${tag}_belt.png
at 8.0 click @CRASH
at 16.5 screenshot ${tag}_replay.png
at 27.0 screenshot ${tag}_damage.png
at 27.2 quit
SCRIPT
        # Back fully bent, feet tucked, belt across the pelvis, hands moved
        # forward and down to where the brace has them.
        cat > "$tag.brace.txt" <<SCRIPT
at 3.5 drag @Head $(px $back) 0 1.0
at 5.0 drag @Feet $(px 90) 0 1.0
at 6.5 drag @Belt $(px 100) 0 1.0
at 9.0 drag @Hands $(px ${hands% *}) $(px ${hands#* }) 1.5
at 12.0 screenshot ${tag}_brace.png
at 12.5 click @CRASH
at 31.0 screenshot ${tag}_damageS.png
at 31.2 quit
SCRIPT
        run "$scene" "$size" "$tag.crash.txt" &
        run "$scene" "$size" "$tag.brace.txt" &
        wait
    done
done
