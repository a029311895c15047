#!/usr/bin/env bash
# Makes the slicing benchmark's input: an MP4 of about 1 GB (200 s of 720p
# H.264 at ~43 Mbit/s with AAC, a key frame every 2 s, so that segments run
# from 4 to 6 s around the 5 s target as in real recordings), made with
# Debian's ffmpeg. Prints the file's path. Usage: make-slicing-input.sh [path]
set -euo pipefail
out="${1:-${TMPDIR:-/tmp}/sliventa-bench/slicing-input-2s.mp4}"
mkdir -p "$(dirname "$out")"
if [[ ! -s "$out" ]]; then
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=30,noise=alls=30:allf=t" \
    -f lavfi -i "sine=frequency=440" -t 200 \
    -c:v libx264 -preset ultrafast -b:v 40M -maxrate 40M -bufsize 80M -g 60 -pix_fmt yuv420p \
    -c:a aac -b:a 128k -f mp4 "$out.part"
  mv "$out.part" "$out"
fi
echo "$out"
