#!/usr/bin/env bash
# Formats the C++ sources with the tree's .clang-format (clang-format 14 or newer).
# With file arguments only those files; without, every tracked source.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    clang-format -i "$@"
else
    git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i
fi
