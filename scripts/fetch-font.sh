#!/usr/bin/env bash
# Fetches the one CJK font the tool holds (Noto Sans SC Regular, SIL OFL 1.1)
# from its npm package, pinned by version and checked by sha256. Cached
# outside the clone; prints nothing when the cached copy is good.
set -euo pipefail

pkg="@expo-google-fonts/noto-sans-sc@0.4.3"
member="package/400Regular/NotoSansSC_400Regular.ttf"
sha256="d45f67f0a7c0ca3f256950777ce6a61cc7ce5f9696d02900cbbaac25f8aa7d16"

cache="${SLIVENTA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sliventa}"
out="$cache/font/NotoSansSC-Regular.ttf"

check() { [[ -f "$out" ]] && echo "$sha256  $out" | sha256sum -c --status; }
if check; then exit 0; fi

mkdir -p "$cache/font"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "setup: fetching $pkg" >&2
# npm verifies the tarball against the registry's integrity hash.
(cd "$work" && npm pack --silent "$pkg" >/dev/null)
tar -xzf "$work"/*.tgz -C "$work" "$member"
echo "$sha256  $work/$member" | sha256sum -c --status || {
  echo "setup: $pkg: font checksum mismatch" >&2; exit 1; }
mv "$work/$member" "$out"
check
