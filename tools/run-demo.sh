#!/usr/bin/env bash
# Builds the release programs, writes the sample data set and starts the game on it:
# in a window when a display is present, otherwise headless for a few hundred frames.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release
cmake --build --preset release -j "$(nproc)"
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
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null QUILLHAVEN_HEADLESS=1
    export QUILLHAVEN_FRAMES="${QUILLHAVEN_FRAMES:-300}"
fi
cd "$QUILLHAVEN_HOME" 2>/dev/null || { mkdir -p "$QUILLHAVEN_HOME"; cd "$QUILLHAVEN_HOME"; }
rc=0
"$OLDPWD/$bin/quillhaven" || rc=$?
echo "quillhaven ended with $rc (${QUILLHAVEN_FRAMES:+$QUILLHAVEN_FRAMES frames, }data $QUILLHAVEN_DATA, user folder $QUILLHAVEN_HOME)"
exit $rc
