#!/usr/bin/env bash
# Cross-builds the platform layer and its tests for Windows into
# build-windows-platform/ and runs them with ctest through Wine. Extra
# arguments go to ctest (e.g. -R ChildProcess).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$repo/build-windows-platform"

"$repo/scripts/build-windows-deps.sh" >/dev/null
"$repo/scripts/setup-wine.sh" >/dev/null
cmake -S "$repo/tests/platform" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j4
cd "$build"
ctest --output-on-failure -j4 "$@"
