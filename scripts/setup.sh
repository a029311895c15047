#!/usr/bin/env bash
# Installs everything the build, the tool and the tests need, from Debian's
# packages and the npm registry. Idempotent: a second run only checks.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=debian-packages.sh
. "$here/debian-packages.sh"

packages=(
  # build
  cmake g++ make pkg-config ninja-build
  libglfw3-dev libgl-dev libfreetype-dev libfontconfig-dev
  libre2-dev uuid-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev nasm  # the held ffmpeg and Dear ImGui, built from source
  libcurl4-openssl-dev libssl-dev  # the storage client do3riz
  libsystemd-dev  # sd-bus: the desktop's colour scheme from the XDG portal
  # run
  libgl1-mesa-dri fonts-noto-color-emoji fonts-symbola xdg-utils
  # fetch pinned third-party files (npm comes with nodejs or on its own)
  nodejs ca-certificates
  # tests
  python3 xvfb xauth xdotool xclip imagemagick x11-utils
  ffmpeg  # makes the MP4 fixtures
  python3-botocore openssl  # storage client: signature check, test certificate
  dbus-daemon python3-gi  # a session bus and a stand-in desktop portal
)
command -v npm >/dev/null || packages+=(npm)
installMissingPackages setup "${packages[@]}"

"$here/fetch-font.sh"
"$here/setup-s3rver.sh"
