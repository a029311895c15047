#!/usr/bin/env bash
# Sets up, builds and runs every test of the Linux build three times: the
# normal build, then everything (tool, do3riz, tests, the real window) under
# AddressSanitizer with UndefinedBehaviorSanitizer, then under
# ThreadSanitizer. A sanitizer ends a process at its first finding. Then the
# Windows cross-build and its tests under Wine (scripts/test-windows.sh).
# Every suite runs even when one before it failed; the status says whether
# all passed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
jobs="$(nproc)"
failed=()

runSuite() {  # build folder
  (cd "$1" && ctest --output-on-failure -j "$jobs") || failed+=("$(basename "$1")")
}

buildSanitized() {  # build folder, sanitizers
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLIVENTA_SANITIZE="$2" >/dev/null
  cmake --build "$1"
}

runSuite "$root/build"

buildSanitized "$root/build-asan" address,undefined
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
  runSuite "$root/build-asan"

# Mesa's software renderer races inside its own threads, which are out of
# our reach: under ThreadSanitizer it draws on the calling thread.
buildSanitized "$root/build-tsan" thread
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" LP_NUM_THREADS=0 \
  runSuite "$root/build-tsan"

"$root/scripts/test-windows.sh" || failed+=(windows)

if ((${#failed[@]})); then
  echo "test: failures in ${failed[*]}" >&2
  exit 1
fi
