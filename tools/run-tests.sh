#!/usr/bin/env bash
# Builds under AddressSanitizer and UBSan and runs the whole test suite (the include-direction check
# is one of its tests), then builds the tree the plain way a newcomer would, at GCC's default -O3.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
# Exactly what a newcomer types (warnings stay warnings there, QH_WERROR is off by default).
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release
cmake --build build/plain -j "$jobs"
