#!/usr/bin/env bash
# The Wine prefix that runs the cross-built Windows programs, kept in the
# cache outside the clone.
#   setup-wine.sh         creates the prefix once, non-interactively (a
#                         second run only checks) and prints its path
#   setup-wine.sh start   starts a persistent wineserver with Wine's own
#                         services, so each program run under Wine starts
#                         in a fraction of a second instead of 3.5 s
#   setup-wine.sh stop    ends that wineserver and everything it runs
# Wine's helper processes would inherit a test runner's output pipes and
# keep it waiting, so every Wine process started here has stdio on
# /dev/null.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
say() { echo "setup-wine: $*" >&2; }
die() { say "$*"; exit 1; }
# shellcheck source=debian-source.sh
. "$here/debian-source.sh"

# The same environment as the Windows toolchain file's test emulator.
export WINEPREFIX="$(sliventaCache)/windows/wine-prefix"
export WINEDEBUG=-all
# No .NET or Gecko installer prompts: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
ready="$WINEPREFIX/.sliventa-ready"

command -v wine >/dev/null || die "wine is missing (scripts/setup-windows.sh installs it)"

createPrefix() {
  [[ -f "$ready" ]] && return
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$(dirname "$WINEPREFIX")/.wine-prefix.lock"
  flock 9
  [[ -f "$ready" ]] && return
  rm -rf "$WINEPREFIX"
  say "creating the Wine prefix $WINEPREFIX"
  local start=$SECONDS
  # Without wine32 an update prints a harmless syswow64 rundll32 error.
  wine wineboot -u </dev/null >/dev/null 2>&1 || true
  wineserver -w
  [[ -f "$WINEPREFIX/system.reg" && -d "$WINEPREFIX/drive_c/windows/system32" ]] ||
    die "wineboot did not create the prefix"
  touch "$ready"
  say "created in $((SECONDS - start)) s"
  # A wineserver started later must not hold the lock.
  exec 9>&-
}

# Returns once the server is gone, so a start right after gets a new one.
stopServer() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}

case "${1:-}" in
  "")
    createPrefix
    echo "$WINEPREFIX"
    ;;
  start)
    createPrefix
    # A wineboot that meets a server still shutting down is killed with it;
    # then the next attempt starts on a clean slate.
    for attempt in 1 2 3; do
      # Fails when a wineserver already runs for the prefix; that one serves.
      wineserver -p </dev/null >/dev/null 2>&1 || true
      wine wineboot </dev/null >/dev/null 2>&1 && exit 0
      say "wineboot failed (attempt $attempt); restarting the wineserver"
      stopServer
    done
    die "cannot start Wine in $WINEPREFIX"
    ;;
  stop)
    stopServer
    ;;
  *) die "usage: setup-wine.sh [start|stop]" ;;
esac
