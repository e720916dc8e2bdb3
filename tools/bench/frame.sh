#!/usr/bin/env bash
# The CPU cost of one headless play frame of the town by night at 640 x 480, replaying the sample
# recording as tools/run-demo.sh town does: the CPU time (user + system) of a 400-frame run less that of
# a 100-frame run, over 300 (so start-up and the map load cancel out), each the least of RUNS runs
# taken in turn. With perf (perf_event_paranoid 2 or lower is enough), one more pair of runs under
# `perf record` gives the share of the frame's CPU spent in the rasterizer's own code.
#   tools/bench/frame.sh            build (release), write the sample data, measure
#   RUNS=9 tools/bench/frame.sh     more runs each
# The machine's load average is printed with the figures: on a shared machine they are not a quiet
# sitting's.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-5}
short=100
long=400
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-6}" --target quillhaven mkdata >/dev/null
bin=$PWD/build/release
data=$bin/data
home=$bin/home-frame
"$bin/mkdata" "$data" >/dev/null
rm -rf "$home"
mkdir -p "$home"
cp "$data/QUILHAVN.REC" "$home/"
printf 'LEVEL=1\r\nSTAGE=12\r\n' >"$home/QUILHAVN.CFG"
export QUILLHAVEN_DATA=$data QUILLHAVEN_HOME=$home QUILLHAVEN_HEADLESS=1 QUILLHAVEN_REPLAY=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
unset QUILLHAVEN_QUIT_KEY
cd "$home"

# The CPU seconds of one run of N frames.
cpu_of() {
    local out
    out=$( (
        TIMEFORMAT='%U %S'
        time QUILLHAVEN_FRAMES=$1 "$bin/quillhaven" >/dev/null 2>&1
    ) 2>&1)
    echo "$out" | awk '{ printf "%.4f\n", $1 + $2 }'
}

best_short=
best_long=
for ((i = 0; i < runs; i++)); do
    s=$(cpu_of $short)
    l=$(cpu_of $long)
    best_short=$(awk -v a="$s" -v b="${best_short:-$s}" 'BEGIN { print (a < b ? a : b) }')
    best_long=$(awk -v a="$l" -v b="${best_long:-$l}" 'BEGIN { print (a < b ? a : b) }')
done
frame=$(awk -v s="$best_short" -v l="$best_long" -v n=$((long - short)) 'BEGIN { printf "%.3f", (l - s) * 1000 / n }')
echo "town frame: $frame ms of CPU (least of $runs: $long frames ${best_long} s, $short frames ${best_short} s)"

# The rasterizer's share: samples in the functions of its object files, in the long run less the short.
if command -v perf >/dev/null && command -v nm >/dev/null; then
    objs=$bin/CMakeFiles/compat.dir/compat/raster
    syms=$(mktemp)
    rec=$(mktemp)
    trap 'rm -f "$syms" "$rec" "$rec.old"' EXIT
    for f in "$objs"/*.o; do
        nm "$f" | awk '$2 ~ /^[tTwW]$/ { print $3 }'
    done | sort -u >"$syms"
    # Samples as "total raster" of one run of N frames.
    samples_of() {
        QUILLHAVEN_FRAMES=$1 perf record -q -F 4000 -e cpu-clock -o "$rec" -- "$bin/quillhaven" >/dev/null 2>&1 || return 1
        perf report -i "$rec" -n --stdio --sort sym --no-demangle -q 2>/dev/null |
            awk -v list="$syms" 'BEGIN { while ((getline s < list) > 0) raster[s] = 1 }
                $3 == "[.]" || $3 == "[k]" { total += $2; if ($4 in raster) r += $2 }
                END { print total + 0, r + 0 }'
    }
    if a=$(samples_of $short) && b=$(samples_of $long); then
        echo "$a $b" | awk '{ t = $3 - $1; r = $4 - $2;
            if (t > 0) printf "rasterizing: %.0f%% of the frame (%d of %d samples at 4 kHz)\n", 100 * r / t, r, t }'
    else
        echo "rasterizing: no share (perf record failed; perf_event_paranoid is $(cat /proc/sys/kernel/perf_event_paranoid))"
    fi
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
