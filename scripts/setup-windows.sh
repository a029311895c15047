#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests under Wine need, then
# builds the third-party libraries, the held ffmpeg.exe and the Wine prefix
# into the cache outside the clone. Idempotent: a second run only checks.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
say() { echo "setup-windows: $*" >&2; }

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

# One dpkg-query for all: a warm run should take a moment.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF - 1) == "ok" { print $1 }')
missing=()
for p in "${packages[@]}"; do
  [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
done
# trixie's ffmpeg source is verified with the trixie archive keys.
[[ -f /usr/share/keyrings/debian-archive-trixie-automatic.gpg ]] || missing+=(debian-archive-keyring)

if ((${#missing[@]})); then
  say "installing ${missing[*]}"
  start=$SECONDS
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  say "apt took $((SECONDS - start)) s"
fi

"$here/build-windows-deps.sh" >/dev/null
"$here/build-ffmpeg.sh" windows >/dev/null
"$here/setup-wine.sh" >/dev/null
