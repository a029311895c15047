#!/usr/bin/env bash
# Sets up the Windows cross-build (scripts/setup-windows.sh) and builds
# Sliventa.exe, with its held ffmpeg_windows.exe and do3riz-windows.exe, into
# build-windows/. Prints the path of the finished .exe last. Extra arguments
# go to the build (e.g. a target name).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows"

"$root/scripts/setup-windows.sh" >&2
"$root/scripts/fetch-font.sh" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >&2
cmake --build "$build" -j "$(nproc)" "$@" >&2
echo "$build/app/Sliventa.exe"
