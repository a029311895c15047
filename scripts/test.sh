#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite, then the GUI layer's
# tests again under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
jobs="$(nproc)"

cd "$root/build"
ctest --output-on-failure -j "$jobs"

cmake -S "$root" -B "$root/build-tsan" -G Ninja -DSLIVENTA_TSAN=ON >/dev/null
cmake --build "$root/build-tsan"
cd "$root/build-tsan"
TSAN_OPTIONS="halt_on_error=1" ctest --output-on-failure -j "$jobs"
