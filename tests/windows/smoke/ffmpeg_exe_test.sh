#!/usr/bin/env bash
# The held ffmpeg.exe under Wine cuts an MP4 into HLS with the tool's command
# line, into a folder with CJK characters and a blank in its name, and
# prints the label of its finished output.
#   ffmpeg_exe_test.sh FFMPEG_EXE EMULATOR...
set -euo pipefail
exe="$1"; shift
work="$(mktemp -d "${TMPDIR:-/tmp}/sliventa-ffmpeg-exe.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; cat err.txt 2>/dev/null | tail -n 20; exit 1; }

# 12 s of H.264 and AAC with a key frame every second: three 5 s segments.
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440 \
  -t 12 -c:v libx264 -g 25 -c:a aac "video.mp4"
job="job 视频"
mkdir "$job"
# No locale of its own: the emulator's settings must carry the CJK name.
unset LC_ALL LC_CTYPE LANG
status=0
"$@" "$exe" -i video.mp4 -c copy -start_number 0 -hls_time 5 -hls_list_size 0 -f hls \
  -hls_segment_filename "$job/%08d.ts" "$job/playlist.m3u8" </dev/null >out.txt 2>err.txt || status=$?
((status == 0)) || fail "exit status $status"
grep -q '^\[out#0/hls @ ' err.txt || fail "no [out#0/hls ...] line"
grep -q '^#EXT-X-ENDLIST' "$job/playlist.m3u8" || fail "the playlist is not finished"
segments=("$job"/*.ts)
[[ "${segments[*]}" == "$job/00000000.ts $job/00000001.ts $job/00000002.ts" ]] ||
  fail "segments ${segments[*]}"
echo "ffmpeg.exe wrote ${#segments[@]} segments and the playlist"
