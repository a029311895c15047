#!/usr/bin/env bash
# Builds Dear ImGui for the Linux build from Debian 12's pinned source
# package with 32-bit characters (imgui.sh), into the cache outside the
# clone. Debian's libimgui-dev has 16-bit ones, which turn every character
# outside the Basic Multilingual Plane typed or pasted into a text field into
# U+FFFD. The result is keyed by a hash of the recipe, so a second run only
# checks. Prints the folder that holds lib/pkgconfig/imgui.pc as the last
# line on stdout; progress goes to stderr.
set -euo pipefail
exec 3>&1 1>&2

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
say() { echo "build-imgui: $*" >&2; }
die() { say "$*"; exit 1; }
# shellcheck source=debian-source.sh
. "$here/debian-source.sh"
# shellcheck source=imgui.sh
. "$here/imgui.sh"

cxxFlags=($(pkg-config --cflags freetype2 glfw3 stb)) || die "freetype2, glfw3 or stb is missing (scripts/setup.sh installs them)"

recipeHash() {
  {
    echo "$imguiVersion $imguiDscSha256"
    declare -f buildImgui
    printf '%s\n' "${cxxFlags[@]}"
    g++ --version | head -n 1
    pkg-config --modversion freetype2 glfw3 stb
  } | sha256sum | cut -c1-16
}

cache="$(sliventaCache)"
outDir="$cache/imgui-${imguiVersion%%+*}-$(recipeHash)"
ready() { [[ -f "$outDir/lib/libimgui.a" && -f "$outDir/lib/pkgconfig/imgui.pc" ]]; }

if ready; then
  echo "$outDir" >&3
  exit 0
fi
mkdir -p "$cache/src"
# One build at a time per cache; whoever waited finds the result ready.
exec 9>"$cache/.imgui-build.lock"
flock 9
if ready; then
  echo "$outDir" >&3
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/sliventa-imgui.XXXXXX")"
stage=""
cleanup() { rm -rf "$work" ${stage:+"$stage"}; }
trap cleanup EXIT

start=$SECONDS
pinnedBookwormSource imgui "$imguiVersion" "$imguiDscSha256" "$cache/src" "$work"
# The pin stands in for dpkg-source's check of the upload signature, whose
# keyring (debian-keyring) this machine need not have.
dpkg-source --no-check -x "$pinnedDsc" "$work/imgui" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; die "cannot unpack $pinnedDsc"; }
say "building $(basename "${pinnedDsc%.dsc}")"
# The finished folder appears in one rename, so a reader never sees half a library.
stage="$(mktemp -d "$cache/.imgui-stage.XXXXXX")"
if ! buildImgui "$work/imgui" "$stage" g++ ar "-lm" "${cxxFlags[@]}" >>"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  cp "$work/build.log" "$cache/imgui-build-failed.log"
  die "imgui failed to build; whole log in $cache/imgui-build-failed.log"
fi
rm -f "$cache/imgui-build-failed.log"
chmod 755 "$stage"
rm -rf "$outDir"
mv -T "$stage" "$outDir"
stage=""
say "built in $((SECONDS - start)) s"
echo "$outDir" >&3
