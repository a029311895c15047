#!/usr/bin/env bash
# Sets up, builds and starts the tool.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" >&2
exec "$root/build/app/sliventa"
