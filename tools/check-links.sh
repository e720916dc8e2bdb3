#!/usr/bin/env bash
# Fails when a Markdown document of the repository links to a file that is not there, or points
# outside the repository (a web address, a rooted path, a path that climbs out of the tree).
# Links are the [text](target) and [text]: target forms; "#part" of a target is left aside.
#   tools/check-links.sh [ROOT]    check every *.md under ROOT (default: the repository)
#   tools/check-links.sh --self-test    check that the check itself catches a broken link
set -euo pipefail

# Prints the targets of the links of one document, one a line as "line:target".
targets() {
    local file=$1
    # inline links, then reference definitions; code spans and blocks are skipped. An indented line
    # is code after a blank line or more code, else it continues a list item.
    awk '
        /^[[:space:]]*```/ { fence = !fence; next }
        fence { next }
        /^    / && (blank || code) { code = 1; blank = 0; next }
        { code = 0; blank = /^[[:space:]]*$/ }
        {
            line = $0
            gsub(/`[^`]*`/, "", line)
            if (match(line, /^[[:space:]]*\[[^]]+\]:[[:space:]]*[^[:space:]]+/)) {
                t = substr(line, RSTART, RLENGTH)
                sub(/^[[:space:]]*\[[^]]+\]:[[:space:]]*/, "", t)
                print NR ":" t
                next
            }
            while (match(line, /\]\([^)[:space:]]*/)) {
                t = substr(line, RSTART + 2, RLENGTH - 2)
                print NR ":" t
                line = substr(line, RSTART + RLENGTH)
            }
        }
    ' "$file"
}

# Prints one line per bad link under ROOT; the result is the number of them (at most 255).
check() {
    local root=$1 bad=0 file rel dir entry num target path resolved
    while IFS= read -r -d '' file; do
        rel=${file#"$root"/}
        dir=$(dirname "$file")
        while IFS= read -r entry; do
            num=${entry%%:*}
            target=${entry#*:}
            target=${target%%#*}
            [[ -n $target ]] || continue   # a link within the document
            if [[ $target =~ ^[A-Za-z][A-Za-z0-9+.-]*: || $target == /* || $target == ~* ]]; then
                echo "$rel:$num: links to \"$target\", outside the repository"
                bad=$((bad + 1))
                continue
            fi
            path=$dir/$target
            if [[ ! -e $path ]]; then
                echo "$rel:$num: links to \"$target\", which does not exist"
                bad=$((bad + 1))
                continue
            fi
            resolved=$(cd "$(dirname "$path")" && pwd -P)/$(basename "$path")
            if [[ $resolved != "$(cd "$root" && pwd -P)"/* ]]; then
                echo "$rel:$num: links to \"$target\", outside the repository"
                bad=$((bad + 1))
            fi
        done < <(targets "$file")
    done < <(find "$root" \( -path "$root/build" -o -path "$root/.git" \) -prune -o -type f -name '*.md' -print0 |
        sort -z)
    return $((bad > 255 ? 255 : bad))
}

self_test() {
    local tmp out rc=0
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp/repo/docs" "$tmp/repo/tools"
    touch "$tmp/repo/tools/run-demo.sh" "$tmp/outside.md"
    cat >"$tmp/repo/README.md" <<'EOF'
See [the tour](docs/tour.md#town) and [the demo](tools/run-demo.sh), and [a part](#controls).
A [gone file](docs/gone.md) and a [web page](https://example.org/x).
`[not a link](nowhere.md)`

    [not a link either](nowhere.md)
[ref]: docs/missing.md
- a list item whose second line
    has a [broken link](docs/none.md)
EOF
    cat >"$tmp/repo/docs/tour.md" <<'EOF'
Back to [the README](../README.md); out of the tree: [up](../../outside.md), [root](/etc/hosts).
EOF
    out=$(check "$tmp/repo") || rc=$?
    local expected="README.md:2:
README.md:2:
README.md:6:
README.md:8:
docs/tour.md:1:
docs/tour.md:1:"
    local got
    got=$(sed -E 's/^([^:]*:[0-9]+:).*/\1/' <<<"$out")
    if [[ $rc -ne 6 || $got != "$expected" ]]; then
        echo "the link check missed or invented a broken link:"
        echo "$out"
        return 1
    fi
    echo "the link check catches broken links"
}

if [[ ${1:-} == --self-test ]]; then
    self_test
    exit
fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
rc=0
check "$root" || rc=$?
if [[ $rc -ne 0 ]]; then
    echo "broken links: a document links only to files of the repository that exist"
    exit 1
fi
echo "every link points at a file of the repository"
