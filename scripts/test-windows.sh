#!/usr/bin/env bash
# Builds the Windows cross-build (scripts/build-windows.sh) and runs its tests
# with ctest: the unit tests through Wine, the resource check of
# Sliventa.exe from outside, and the real Sliventa.exe under Wine in Xvfb.
# Extra arguments go to ctest (e.g. -R HeldTools).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup-s3rver.sh" >&2
exe="$("$root/scripts/build-windows.sh" | tail -n 1)"
cd "$(dirname "$(dirname "$exe")")"
ctest --output-on-failure -j4 "$@"
