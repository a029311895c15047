#!/usr/bin/env bash
# Builds the Windows cross-build (scripts/build-windows.sh) and runs its tests
# with ctest, the one way to run them: the platform and unit tests through
# Wine, the resource check of Sliventa.exe from outside (and of the check
# itself), and the real Sliventa.exe under Wine in Xvfb. Extra arguments go
# to ctest (e.g. -R HeldTools).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup-s3rver.sh" >&2
exe="$("$root/scripts/build-windows.sh" | tail -n 1)"

# One X display for the whole run: Wine's desktop takes the display of the
# first program that needs it (any test program, as they all load user32),
# and draws every later window there, Sliventa.exe's among them.
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null; }
xvfb=$XVFB_PID
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r display <&"${XVFB[0]}"
export DISPLAY=":$display"

cd "$(dirname "$(dirname "$exe")")"
ctest --output-on-failure -j "$(nproc)" "$@"
