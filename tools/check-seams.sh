#!/usr/bin/env bash
# Fails when a function or an extern object declared in a header of the game, the platform layer or
# the foundation has no definition in the built libraries (a service that is not built yet has its
# placeholder in pending/, which is part of the game library).
#   tools/check-seams.sh ROOT LIBRARY...    check the headers under ROOT against the libraries
#   tools/check-seams.sh --self-test        check that the check itself catches a missing body
set -euo pipefail

FOLDERS="foundation platform shell render world hero audio ui regions pending"

# The names declared at file scope in the headers of FOLDERS under ROOT, one "name header:line" a
# line. A declaration starts in the first column; inline, static and constexpr ones have their
# body in the header, and struct members are indented.
declared() {
    local root=$1 dir
    for dir in $FOLDERS; do
        [[ -d $root/$dir ]] || continue
        find "$root/$dir" -name '*.h' -print0 | sort -z | xargs -0 -r awk '
            FNR == 1 { prev = "" }
            /^[A-Za-z_]/ && prev !~ /^template/ { line = $0; sub(/[[:space:]]*\/\/.*/, "", line); print FILENAME ":" FNR ":" line }
            { prev = $0 }'
    done | sed -E "s|^$root/||" |
        grep -vE ':[0-9]+:(inline|static|constexpr|typedef|using|template|struct|enum|union|class|namespace)\b' |
        sed -nE \
            -e 's/^([^:]+:[0-9]+):extern [^(=]*[^A-Za-z0-9_(]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*(\[[^]]*\][[:space:]]*)*(;|=).*/\2 \1/p' \
            -e 's/^([^:]+:[0-9]+):([A-Za-z_][A-Za-z0-9_:<>,]*[[:space:]*&]+)+([A-Za-z_][A-Za-z0-9_]*)\(.*/\3 \1/p'
}

# The names the libraries define for other objects to use.
defined() {
    nm -C -g --defined-only "$@" 2>/dev/null | awk 'NF >= 3 { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
        sed -E 's/\(.*//; s/\[.*//' | sort -u
}

# Prints one line per declared name without a definition; the result is their number (at most 255).
check() {
    local root=$1 bad=0 name where
    shift
    local names
    names=$(defined "$@")
    while read -r name where; do
        [[ -n $name ]] || continue
        if ! grep -qxF "$name" <<<"$names"; then
            echo "$where: $name is declared but defined nowhere"
            bad=$((bad + 1))
        fi
    done < <(declared "$root")
    return $((bad > 255 ? 255 : bad))
}

self_test() {
    local tmp out rc=0 cxx=${CXX:-c++}
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp"/{world,pending,compat}
    cat >"$tmp/world/timer.h" <<'EOF'
#pragma once
struct DelayedCall {
    void (*routine)(int);
    int ticks;
    int Peek() const;
};
extern DelayedCall gDelayedCalls[16];
extern int gDelayedCallsRunning;
extern int gNeverDefined;   // a comment (with a bracket
template <typename T>
T* tim_Pick(T** table, int at)
{
    return table[at];
}
inline int tim_Twice(int v) { return 2 * v; }
void tim_Init();
void tim_Add(void (*routine)(int), int ms,
             int arg);
const DelayedCall* tim_Find(int arg);
void tim_Update();
EOF
    printf 'int cf_Only();\n' >"$tmp/compat/file.h"
    cat >"$tmp/a.cpp" <<'EOF'
#include "world/timer.h"
DelayedCall gDelayedCalls[16];
int gDelayedCallsRunning;
void tim_Init() {}
void tim_Add(void (*)(int), int, int) {}
static void Unused() {}
void Keep() { Unused(); }
EOF
    printf '#include "world/timer.h"\nconst DelayedCall* tim_Find(int) { return nullptr; }\n' >"$tmp/pending/timer.cpp"
    "$cxx" -std=c++20 -I"$tmp" -c "$tmp/a.cpp" -o "$tmp/a.o"
    "$cxx" -std=c++20 -I"$tmp" -c "$tmp/pending/timer.cpp" -o "$tmp/p.o"
    ar rcs "$tmp/libgame.a" "$tmp/a.o" "$tmp/p.o"
    out=$(check "$tmp" "$tmp/libgame.a") || rc=$?
    local expected="world/timer.h:9: gNeverDefined
world/timer.h:20: tim_Update"
    local got
    got=$(sed -E 's/^([^:]*:[0-9]+:) ([A-Za-z_0-9]*) .*/\1 \2/' <<<"$out")
    if [[ $rc -ne 2 || $got != "$expected" ]]; then
        echo "the seam check missed or invented a missing definition:"
        echo "$out"
        return 1
    fi
    echo "the seam check catches a declaration without a body"
}

if [[ ${1:-} == --self-test ]]; then
    self_test
    exit $?
fi
if [[ $# -lt 2 ]]; then
    echo "usage: $0 ROOT LIBRARY... | --self-test" >&2
    exit 2
fi
root=$(cd "$1" && pwd)
shift
rc=0
check "$root" "$@" || rc=$?
if [[ $rc -eq 0 ]]; then echo "every declared name has a definition"; fi
exit "$rc"
