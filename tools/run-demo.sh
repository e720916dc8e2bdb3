#!/usr/bin/env bash
# Builds the game and mkdata, writes the sample data set and starts the game on it:
# in a window when a display is present, otherwise headless for a few hundred frames.
#   tools/run-demo.sh         the title screen and the start menu (the start of the game)
#   tools/run-demo.sh town    straight into the town by night (region 1 map 12)
#   tools/run-demo.sh forest  straight into the fairy forest's entrance (region 4 map 3)
#   tools/run-demo.sh tower   the start menu with its region rows: "Tower (Fighter)" begins the
#                             tower on its mountain path (region 6 map 13) with a level-14 hero
set -euo pipefail
cd "$(dirname "$0")/.."
start=${1:-title}
case "$start" in
title | town | forest | tower) ;;
*)
    echo "usage: tools/run-demo.sh [title|town|forest|tower]" >&2
    exit 2
    ;;
esac
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target quillhaven mkdata
bin=build/release
data=$bin/data
if [ -x $bin/mkdata ]; then
    $bin/mkdata "$data"
fi
export QUILLHAVEN_DATA="$PWD/$data"
# Each start has a user folder of its own, so that each keeps its config.
if [ "$start" = title ]; then
    export QUILLHAVEN_HOME="${QUILLHAVEN_HOME:-$PWD/$bin/home}"
else
    export QUILLHAVEN_HOME="${QUILLHAVEN_HOME:-$PWD/$bin/home-$start}"
fi
if [ ! -x $bin/quillhaven ]; then
    echo "The game program is not built yet; the test suite (tools/run-tests.sh) shows what runs so far."
    exit 0
fi
headless=
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    headless=1
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null QUILLHAVEN_HEADLESS=1
    export QUILLHAVEN_FRAMES="${QUILLHAVEN_FRAMES:-300}"
    # the game's screenshot key, typed once at the end: the last frame as a TGA file
    export QUILLHAVEN_QUIT_KEY="${QUILLHAVEN_QUIT_KEY:-a}"
    # in the town: the sample recording (the hero walks, turns the camera and jumps), replayed
    # over and over; the title waits at its start menu
    if [ "$start" = town ]; then
        export QUILLHAVEN_REPLAY="${QUILLHAVEN_REPLAY:-1}"
    fi
fi
mkdir -p "$QUILLHAVEN_HOME"
# The town's start replays the sample recording (copied into its user folder when it has none).
if [ "$start" = town ] && [ -z "$(find "$QUILLHAVEN_HOME" -maxdepth 1 -iname QUILHAVN.REC -print -quit)" ] &&
    [ -f "$data/QUILHAVN.REC" ]; then
    cp "$data/QUILHAVN.REC" "$QUILLHAVEN_HOME/"
fi
# Without a config of the user's own, the script writes one with the screenshot key a on: for the
# title no start map (the game begins at the start menu), for the town region 1 map 12, for the
# forest region 4 map 3, for the tower the start menu with its region rows. A config that an
# earlier version of this script wrote for the town is replaced in the title's folder.
cfg=$(find "$QUILLHAVEN_HOME" -maxdepth 1 -iname QUILHAVN.CFG -print -quit)
town_cfg='LEVEL=1\r\nSTAGE=12\r\nSCREENSHOTS=1\r\n'
case "$start" in
town) start_cfg=$town_cfg ;;
forest) start_cfg='LEVEL=4\r\nSTAGE=3\r\nSCREENSHOTS=1\r\n' ;;
tower) start_cfg='INFERNAL-MENU=Y\r\nSCREENSHOTS=1\r\n' ;;
*) start_cfg='SCREENSHOTS=1\r\n' ;;
esac
if [ -n "$cfg" ] && [ "$start" = title ] && cmp -s "$cfg" <(printf "$town_cfg"); then
    rm -f "$cfg"
    cfg=
fi
if [ -z "$cfg" ]; then
    printf "$start_cfg" > "$QUILLHAVEN_HOME/QUILHAVN.CFG"
fi
started=$(mktemp)
trap 'rm -f "$started"' EXIT
root=$PWD
cd "$QUILLHAVEN_HOME"
echo "data folder: $QUILLHAVEN_DATA"
echo "user folder (settings, config, saves, screenshots): $QUILLHAVEN_HOME"
echo "the keys, the mouse and the joystick: README.md, \"How to play\""
rc=0
"$root/$bin/quillhaven" || rc=$?
echo "quillhaven ended with $rc (${QUILLHAVEN_FRAMES:+$QUILLHAVEN_FRAMES frames, }data $QUILLHAVEN_DATA, user folder $QUILLHAVEN_HOME)"
shots=$(find "$QUILLHAVEN_HOME" -maxdepth 2 -ipath '*/SCRSHOTS/QH_*.TGA' -newer "$started" | sort)
if [ -n "$shots" ]; then
    echo "screenshots of this run (24-bit TGA): $(echo "$shots" | tr '\n' ' ')"
elif [ -n "$headless" ]; then
    echo "no screenshot saved: the config $QUILLHAVEN_HOME/QUILHAVN.CFG needs SCREENSHOTS=1"
fi
exit $rc
