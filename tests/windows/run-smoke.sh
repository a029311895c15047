#!/usr/bin/env bash
# Cross-builds tests/windows/smoke into build-windows-smoke/ and runs it with
# ctest: the library checks through Wine, the resource check from outside.
# Extra arguments go to ctest.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$repo/build-windows-smoke"

"$repo/scripts/build-windows-deps.sh" >/dev/null
"$repo/scripts/setup-wine.sh" >/dev/null
cmake -S "$repo/tests/windows/smoke" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j4
cd "$build"
ctest --output-on-failure -j4 "$@"
