#!/usr/bin/env bash
# Builds the static `ffmpeg` that the tool holds inside its executable and
# prints the binary's path as the last (and only) line on stdout; progress
# goes to stderr. `build-ffmpeg.sh windows` cross-builds `ffmpeg.exe` for the
# Windows build from the same source with the same features. The binary is
# cached outside the clone, keyed by version and by a hash of the build
# recipe, so a second run only checks and prints.
#
# Debian 12 packages ffmpeg 5.1, which never labels its finished output
# "out#0/hls"; the tool waits for that label, which 6.1 and later print. So
# the source comes from trixie's ffmpeg 7.1 source package, fetched by apt
# with a private sources list and lists folder (the machine's apt setup stays
# untouched) and verified by apt against trixie's signed source index.
set -euo pipefail

# Everything but the final path goes to stderr, whatever a tool prints.
exec 3>&1 1>&2

say() { echo "build-ffmpeg: $*" >&2; }
die() { say "$*"; exit 1; }
# shellcheck source=debian-source.sh
. "$(dirname "${BASH_SOURCE[0]}")/debian-source.sh"

target="${1:-linux}"
[[ "$target" == linux || "$target" == windows ]] || die "usage: build-ffmpeg.sh [linux|windows]"

suite=trixie
debVersion="7:7.1.5-0+deb13u1"
upstreamVersion="7.1.5"
# Pinned on top of apt's own verification, so the cache never builds
# anything but the source this recipe was tested with.
declare -A sourceSha256=(
  [ffmpeg_7.1.5-0+deb13u1.dsc]=9ed2ed34cbe7f056eeebbe9045c5e2d15e41b5b053fe7c8ba6979a0b6fb081ce
  [ffmpeg_7.1.5.orig.tar.xz]=de668509caf9e35e3cd162473441fdb29538c6d96ed080292b3cf9e6fc5d558f
  [ffmpeg_7.1.5.orig.tar.xz.asc]=7ce4b9d56e3ef0cd4c3a9c0b2c8a034ac91e6c4c011c1f10b05a8aa7292fca35
  [ffmpeg_7.1.5-0+deb13u1.debian.tar.xz]=a1be51d8a10744952fe94fa318bf71bbc8074bed0951382c079ab7ef227f74ef
)
dscFile="ffmpeg_7.1.5-0+deb13u1.dsc"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# Only what the two command lines need: MP4 in, stream copy of H.264/HEVC
# and AAC, HLS out as MPEG-TS segments on local files. The muxers pull in
# what they select themselves (mov, adts, latm, the ac3 parser, the
# mp4-to-Annex-B filters); the decoders let the input probe fill in the
# stream parameters.
configureFlags=(
  --enable-static --disable-shared --extra-ldflags=-static
  --disable-autodetect --disable-everything
  --disable-doc --disable-debug --disable-network
  --disable-ffplay --disable-ffprobe
  --disable-avdevice --disable-swscale --disable-swresample --disable-postproc
  --enable-demuxer=mov
  --enable-muxer=hls,mpegts
  --enable-protocol=file
  --enable-parser=h264,hevc,aac
  --enable-decoder=h264,hevc,aac
  --enable-bsf=h264_mp4toannexb,hevc_mp4toannexb,aac_adtstoasc
)
if [[ "$target" == windows ]]; then
  # mingw-w64 with the -posix compilers; pkg-config would find the build
  # machine's libraries.
  configureFlags+=(
    --enable-cross-compile --target-os=mingw32 --arch=x86_64
    --cross-prefix=x86_64-w64-mingw32- --cc=x86_64-w64-mingw32-gcc-posix
    --pkg-config=/bin/false
  )
fi
if ! command -v nasm >/dev/null; then
  say "nasm not found (scripts/setup.sh installs it); building without x86 assembly"
  configureFlags+=(--disable-x86asm)
fi

checkSource() {
  local dir="$1" name
  for name in "${!sourceSha256[@]}"; do
    echo "${sourceSha256[$name]}  $dir/$name" | sha256sum -c --status 2>/dev/null || return 1
  done
}

# Downloads the pinned source package into $1 through apt, from trixie's
# source index on the machine's own archive host; works inside $work.
fetchSource() {
  local dest="$1" uri
  uri="$(findArchiveUri)" || true
  [[ -n "$uri" ]] || die "no Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d"
  [[ -f "$keyring" && -f /usr/share/keyrings/debian-archive-$suite-automatic.gpg ]] ||
    die "this machine's debian-archive-keyring lacks the $suite keys; upgrade it (apt-get install debian-archive-keyring)"
  local state="$work/apt"
  say "fetching ffmpeg $debVersion source from $suite"
  aptSourceState "$state" "$uri $suite" || die "apt-get update for $suite failed"
  if ! (cd "$state/download" && apt-get "${aptOpts[@]}" -qq source --download-only "ffmpeg=$debVersion" >&2); then
    # A point release replaced the pinned version. Another 7.1 release still
    # builds the same program, and apt has checked it against the signed
    # index; take it so that a fresh machine still builds, and say so.
    local have
    have="$(newestSourceVersion ffmpeg)" || true
    [[ "$have" == 7:7.1.* ]] ||
      die "$suite has no ffmpeg $debVersion (it has ${have:-none}); update the version and checksums in scripts/build-ffmpeg.sh"
    say "WARNING: $suite has ffmpeg $have, not the pinned $debVersion; building $have (update the pin in scripts/build-ffmpeg.sh)"
    (cd "$state/download" && apt-get "${aptOpts[@]}" -qq source --download-only "ffmpeg=$have" >&2) ||
      die "cannot fetch ffmpeg $have from $suite"
    local dsc
    dsc="$(cd "$state/download" && ls ffmpeg_*.dsc)"
    mv -f "$state/download"/ffmpeg_* "$dest/"
    dscFile="$dsc"
    return
  fi
  checkSource "$state/download" || die "ffmpeg source checksum mismatch"
  local name
  for name in "${!sourceSha256[@]}"; do mv -f "$state/download/$name" "$dest/$name"; done
}

# Unpacks the cached source package into $2/src and builds ffmpeg in $2/build.
buildFfmpeg() {
  local srcCache="$1" work="$2"
  # The pinned checksums stand in for dpkg-source's own check of the upload
  # signature, whose keyring (debian-keyring) this machine need not have.
  dpkg-source --no-check -x "$srcCache/$dscFile" "$work/src" >"$work/build.log" 2>&1 || return
  mkdir -p "$work/build" || return
  (cd "$work/build" && "$work/src/configure" "${configureFlags[@]}") >>"$work/build.log" 2>&1 || return
  # The program's make target: ffmpeg, or ffmpeg.exe for Windows.
  make -C "$work/build" -j"$(nproc)" "$program" >>"$work/build.log" 2>&1
}

# A static binary has no program interpreter; a Windows one imports only
# the system's own DLLs.
checkStatic() {
  if [[ "$target" == windows ]]; then
    ! x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print tolower($3) }' |
      grep -qvxE 'kernel32\.dll|msvcrt\.dll|advapi32\.dll|bcrypt\.dll|user32\.dll|shell32\.dll|ws2_32\.dll|ole32\.dll|api-ms-win-.*\.dll'
  else
    ! readelf -lW "$1" | grep -q 'INTERP'
  fi
}

checkBinary() {
  [[ -x "$1" ]] || return 1
  if [[ "$target" == windows ]]; then
    # Runs only under Wine; check the format and the version it carries.
    x86_64-w64-mingw32-objdump -f "$1" 2>/dev/null | grep -q 'file format pei-x86-64' &&
      grep -qaF " version ${upstreamVersion%.*}." "$1"
    return
  fi
  local first
  first="$("$1" -hide_banner -version 2>/dev/null | head -n 1)" || true
  [[ "$first" == "ffmpeg version ${upstreamVersion%.*}."* ]]
}

recipeHash() {
  {
    printf '%s\n' "$debVersion" "${configureFlags[@]}"
    declare -p sourceSha256
    declare -f buildFfmpeg
    "$cc" --version 2>/dev/null | head -n 1 || true
  } | sha256sum | cut -c1-16
}

if [[ "$target" == windows ]]; then
  cc=x86_64-w64-mingw32-gcc-posix program=ffmpeg.exe
  outName="ffmpeg-windows-$upstreamVersion"
else
  cc=gcc program=ffmpeg
  outName="ffmpeg-$upstreamVersion"
fi
cache="$(sliventaCache)"
outDir="$cache/$outName-$(recipeHash)"
bin="$outDir/$program"

if checkBinary "$bin"; then
  echo "$bin" >&3
  exit 0
fi

mkdir -p "$cache/src"
# One build at a time per cache; whoever waited finds the result ready.
exec 9>"$cache/.ffmpeg-build.lock"
flock 9
if checkBinary "$bin"; then
  echo "$bin" >&3
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/sliventa-ffmpeg.XXXXXX")"
stage=""
cleanup() { rm -rf "$work" ${stage:+"$stage"}; }
trap cleanup EXIT

if ! checkSource "$cache/src"; then
  fetchSource "$cache/src"
fi

say "building $program $upstreamVersion with $(nproc) jobs"
start=$SECONDS
if ! buildFfmpeg "$cache/src" "$work"; then
  tail -n 40 "$work/build.log" >&2
  cp "$work/build.log" "$cache/ffmpeg-build-failed.log"
  die "build failed; whole log in $cache/ffmpeg-build-failed.log"
fi
built="$work/build/$program"
checkStatic "$built" || die "the built ffmpeg is not statically linked"
checkBinary "$built" || die "the built ffmpeg does not run"
say "built in $((SECONDS - start)) s, $(stat -c %s "$built") bytes"
rm -f "$cache/ffmpeg-build-failed.log"

# The finished folder appears in one rename, so a reader never sees half a binary.
stage="$(mktemp -d "$cache/.ffmpeg-stage.XXXXXX")"
cp "$built" "$stage/$program"
chmod 755 "$stage"
rm -rf "$outDir"
mv -T "$stage" "$outDir"
stage=""
checkBinary "$bin" || die "$bin does not run"
echo "$bin" >&3
