#!/usr/bin/env bash
# Installs s3rver, the S3-compatible server the storage client's tests upload
# to, from the npm registry at the version and hashes pinned in
# tests/storage_client/s3rver/package-lock.json. Cached outside the clone;
# prints nothing when the cached copy matches the lock file.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pin="$here/../tests/storage_client/s3rver"
version="3.7.1"

cache="${SLIVENTA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sliventa}"
out="$cache/s3rver-$version"
lock_sum="$(sha256sum "$pin/package-lock.json" | cut -d' ' -f1)"

if [[ -f "$out/.lock-sha256" && "$(cat "$out/.lock-sha256")" == "$lock_sum" &&
      -f "$out/node_modules/s3rver/bin/s3rver.js" ]]; then
  exit 0
fi

mkdir -p "$cache"
work="$(mktemp -d "$cache/.s3rver.XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "setup: installing s3rver@$version" >&2
cp "$pin/package.json" "$pin/package-lock.json" "$work/"
# npm ci installs exactly the lock file's tree and checks every tarball
# against its integrity hash.
(cd "$work" && npm ci --omit=dev --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
installed="$(node -p "require('$work/node_modules/s3rver/package.json').version")"
[[ "$installed" == "$version" ]] || {
  echo "setup: s3rver: got $installed, want $version" >&2; exit 1; }
echo "$lock_sum" >"$work/.lock-sha256"
rm -rf "$out"
mv "$work" "$out"
trap - EXIT
