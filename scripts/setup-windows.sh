#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests under Wine need, then
# builds the third-party libraries, the held ffmpeg.exe and the Wine prefix
# into the cache outside the clone. Idempotent: a second run only checks.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=debian-packages.sh
. "$here/debian-packages.sh"

packages=(
  # cross toolchain: the -posix compilers have std::thread and std::mutex
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  # building the libraries and ffmpeg.exe from Debian's source packages
  cmake make ninja-build pkg-config dpkg-dev debian-archive-keyring nasm
  perl python3 unicode-data  # RE2's generated tables
  googletest  # cross-built for the unit tests
  # running and checking the result
  wine wine64 python3-pefile xvfb xauth xdotool
)

installMissingPackages setup-windows "${packages[@]}"

"$here/build-windows-deps.sh" >/dev/null
"$here/build-ffmpeg.sh" windows >/dev/null
"$here/setup-wine.sh" >/dev/null
