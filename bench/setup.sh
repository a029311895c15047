#!/usr/bin/env bash
# Installs the S3 clients that the upload benchmark compares ours with, from
# Debian's packages (curl is already there for libcurl). Only the benchmark
# needs them; a second run only checks.
set -euo pipefail
if ! command -v rclone >/dev/null || ! command -v s3cmd >/dev/null || ! command -v curl >/dev/null; then
  echo "bench setup: installing rclone s3cmd curl" >&2
  install() { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends rclone s3cmd curl >/dev/null; }
  # A fresh machine may not have the package lists yet.
  install || { apt-get update -qq >/dev/null && install; }
fi
