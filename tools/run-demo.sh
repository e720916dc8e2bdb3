#!/usr/bin/env bash
# Builds the game and mkdata, writes the sample data set and starts the game on it:
# in a window when a display is present, otherwise headless for a few hundred frames.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target quillhaven mkdata
bin=build/release
data=$bin/data
if [ -x $bin/mkdata ]; then
    $bin/mkdata "$data"
fi
export QUILLHAVEN_DATA="$PWD/$data"
export QUILLHAVEN_HOME="${QUILLHAVEN_HOME:-$PWD/$bin/home}"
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
    # the sample recording (the hero walks, turns the camera and jumps), replayed over and over
    export QUILLHAVEN_REPLAY="${QUILLHAVEN_REPLAY:-1}"
fi
mkdir -p "$QUILLHAVEN_HOME"
if [ -z "$(find "$QUILLHAVEN_HOME" -maxdepth 1 -iname QUILHAVN.REC -print -quit)" ] && [ -f "$data/QUILHAVN.REC" ]; then
    cp "$data/QUILHAVN.REC" "$QUILLHAVEN_HOME/"
fi
# Without a config of the user's own: straight into region 1 map 12, the town by night (the start menu
# is not built yet), with the screenshot key a on.
if [ -z "$(find "$QUILLHAVEN_HOME" -maxdepth 1 -iname QUILHAVN.CFG -print -quit)" ]; then
    printf 'LEVEL=1\r\nSTAGE=12\r\nSCREENSHOTS=1\r\n' > "$QUILLHAVEN_HOME/QUILHAVN.CFG"
fi
started=$(mktemp)
trap 'rm -f "$started"' EXIT
root=$PWD
cd "$QUILLHAVEN_HOME"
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
