#!/usr/bin/env bash
# Fails when a folder includes a header of a layer above its own. The layers point one way:
# foundation <- compat <- platform (velum) <- the game folders <- the programs (tools/, tests/).
# The set-up program (setup/) stands on the platform layer, next to the game, not on it.
#   tools/check-layers.sh [ROOT]    check the tree at ROOT (default: the repository)
#   tools/check-layers.sh --self-test    check that the check itself catches a wrong include
set -euo pipefail

GAME="shell render world hero audio ui regions pending"
ALL="foundation compat platform setup tools tests $GAME"

# The top folders a source in `folder` may include from.
allowed_for() {
    case "$1" in
        foundation) echo "foundation" ;;
        compat) echo "foundation compat" ;;
        platform) echo "foundation compat platform" ;;
        setup) echo "foundation compat platform setup" ;;
        tools | tests) echo "$ALL" ;;
        *) echo "foundation compat platform $GAME" ;;
    esac
}

# Prints one line per wrong include under ROOT; the result is the number of them (at most 255).
check() {
    local root=$1 bad=0 hit rel num line folder target top allowed
    local re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"]'
    while IFS= read -r hit; do
        rel=${hit#"$root"/}
        num=${rel#*:}
        line=${num#*:}
        num=${num%%:*}
        rel=${rel%%:*}
        [[ $line =~ $re ]] || continue
        target=${BASH_REMATCH[1]}
        folder=${rel%%/*}
        if [[ $target == ../* || $target == */../* ]]; then
            echo "$rel:$num: includes \"$target\": name it from the repository root"
            bad=$((bad + 1))
            continue
        fi
        [[ $target == */* ]] || continue   # a header of the same folder or of the system
        top=${target%%/*}
        [[ " $ALL " == *" $top "* ]] || continue   # a system header such as <sys/stat.h>
        allowed=" $(allowed_for "$folder") "
        if [[ $allowed != *" $top "* ]]; then
            echo "$rel:$num: $folder/ may not include \"$target\" (a layer above it)"
            bad=$((bad + 1))
        fi
    done < <(find "$root" \( -path "$root/build" -o -path "$root/.git" \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
        xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include' || true)
    return $((bad > 255 ? 255 : bad))
}

self_test() {
    local tmp out rc=0
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp"/{foundation,compat,platform,render,setup,tests/x}
    printf '#include "foundation/types.h"\n#include "compat/file.h"\n' >"$tmp/foundation/memory.cpp"
    printf '#include "compat/win32.h"\n#include <sys/stat.h>\n#include "raster.h"\n' >"$tmp/compat/a.cpp"
    printf '#include "platform/packet.h"\n  # include "render/prim.h"\n' >"$tmp/platform/velum.h"
    printf '#include "platform/velum.h"\n#include "render/prim.h"\n' >"$tmp/setup/main.cpp"
    printf '#include "platform/packet.h"\n#include "../compat/win32.h"\n' >"$tmp/render/prim.h"
    printf '#include "render/prim.h"\n#include "tools/tga_writer.h"\n' >"$tmp/tests/x/t.cpp"
    out=$(check "$tmp") || rc=$?
    local expected="foundation/memory.cpp:2:
platform/velum.h:2:
render/prim.h:2:
setup/main.cpp:2:"
    local got
    got=$(sed -E 's/^([^:]*:[0-9]+:).*/\1/' <<<"$out")
    if [[ $rc -ne 4 || $got != "$expected" ]]; then
        echo "the layer check missed or invented a wrong include:"
        echo "$out"
        return 1
    fi
    echo "the layer check catches wrong includes"
}

if [[ ${1:-} == --self-test ]]; then
    self_test
    exit
fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
rc=0
check "$root" || rc=$?
if [[ $rc -ne 0 ]]; then
    echo "wrong includes: a folder includes only its own layer and the layers below it"
    exit 1
fi
echo "layers point one way"
