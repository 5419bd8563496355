#!/usr/bin/env bash
# Renders the game's picture gallery: every screen, every car, every environment and
# crashes in slow motion, each a headless run of the program that writes its last frame.
#   scripts/gallery.sh OUTDIR [WxH]    (default 1280x720)
# OUTDIR gets one PNG per picture, named as in the table below. The program is
# build/src/velmar unless VELMAR names another; it needs a display (xvfb-run -a serves).
# The README's pictures are four of these at 640x360.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: scripts/gallery.sh OUTDIR [WxH]" >&2
    exit 2
fi
out=$1
size=${2:-1280x720}
bin=${VELMAR:-build/src/velmar}
routes=tests/crash_levels/inputs
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shot NAME SECONDS [VELMAR ARGUMENTS...]: one picture after SECONDS of play, from a
# data directory of its own so no run sees another's saves.
shot() {
    local name=$1 seconds=$2
    shift 2
    local data="$scratch/$name"
    mkdir -p "$data"
    if ! SDL_AUDIODRIVER=dummy "$bin" --headless --data-dir "$data" --window-size "$size" \
        --seconds "$seconds" --screenshot "$out/$name.png" "$@" >"$scratch/$name.log" 2>&1; then
        echo "gallery: $name failed:" >&2
        cat "$scratch/$name.log" >&2
        exit 1
    fi
    echo "$out/$name.png"
}

crash() { echo --scene Gameplay --set selectedMode=0 --set selectedLevel="$1"; }

# The screens.
shot screen-splash 0.5 --scene Splash
shot screen-menu 1 --scene Menu --store PPAccept=1
shot screen-privacy 1 --scene Menu
shot screen-levels 1 --scene LevelSelection --set selectedMode=0
shot screen-cars 1.5 --scene CarSelection
shot screen-garage 1.5 --scene Garage
shot screen-gameover 1 --scene Gameover
# shellcheck disable=SC2046  # the words of the crash level's options, split on purpose
shot screen-objective 1 $(crash 0)
# shellcheck disable=SC2046
shot screen-drive 6 $(crash 0) --input "$routes/level0_crash.input"

# Every car, side on in the intro of the green hills.
for car in 0 1 2 3; do
    names=(coupe pickup muscle van)
    # shellcheck disable=SC2046
    shot "car-${names[$car]}" 2 $(crash 3) --set selectedCar="$car"
done

# Every environment and variant: each level shows one (the first five levels the first
# variants, the next five the second), at the start of its drive.
for level in 0 1 2 3 4 5 6 7 8 9; do
    # shellcheck disable=SC2046
    shot "level-$level" 4.4 $(crash "$level") --input "$routes/level${level}_crash.input"
done

# Crashes in slow motion: the chain and the wall of blocks.
# shellcheck disable=SC2046
shot crash-chain 10.5 $(crash 0) --input "$routes/level0_crash.input"
# shellcheck disable=SC2046
shot crash-wall 11 $(crash 2) --input "$routes/level2_crash.input"
