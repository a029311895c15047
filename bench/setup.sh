#!/usr/bin/env bash
# Installs the S3 clients that the upload benchmark compares ours with, from
# Debian's packages. Only the benchmark needs them; a second run only checks.
set -euo pipefail
if ! command -v rclone >/dev/null || ! command -v s3cmd >/dev/null; then
  echo "bench setup: installing rclone s3cmd" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends rclone s3cmd >/dev/null
fi
