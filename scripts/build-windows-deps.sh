#!/usr/bin/env bash
# Cross-builds the third-party libraries of the Windows build (GLFW,
# FreeType, stb, Dear ImGui, RE2, libcurl with Schannel, googletest) as static
# libraries for x86_64-w64-mingw32, from Debian 12's source packages, into
# one sysroot in the cache outside the clone. zlib comes ready-built from
# Debian's libz-mingw-w64-dev. Each library leaves a stamp keyed by its
# version and a hash of its recipe, so a second run only checks. Prints the
# sysroot's path as the last line on stdout; progress goes to stderr.
set -euo pipefail
exec 3>&1 1>&2

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
say() { echo "build-windows-deps: $*" >&2; }
die() { say "$*"; exit 1; }
# shellcheck source=debian-source.sh
. "$here/debian-source.sh"
# shellcheck source=imgui.sh
. "$here/imgui.sh"

triplet=x86_64-w64-mingw32
toolchainFile="$repo/cmake/mingw-w64-x86_64.cmake"
jobs="${SLIVENTA_JOBS:-$(nproc)}"

# Pinned source packages: version, and the SHA-256 of the .dsc, which in
# turn pins the checksums of every file it lists. A security or point
# release can replace a version on the mirror; then the newest version of
# the same upstream release is built instead (verified by apt against the
# signed index), with a warning to update the pin.
libs=(glfw3 freetype libstb imgui re2 curl)
declare -A debVersion=(
  [glfw3]=3.3.8-1
  [freetype]=2.12.1+dfsg-5+deb12u4
  [libstb]=0.0~git20220908.8b5f1f3+ds-1
  [imgui]=$imguiVersion
  [re2]=20220601+dfsg-1
  [curl]=7.88.1-10+deb12u15
)
declare -A dscSha256=(
  [glfw3]=0c7f9ba054acec7ba83d2de944ef3836dfcf7ddec1bcde69371d0cd886f77d57
  [freetype]=eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389
  [libstb]=0daeb4140927e95287abc8395453f21d7c9d9c803d2407f4046d6e3a29e8e813
  [imgui]=$imguiDscSha256
  [re2]=e0d2eab89a0312e9a0ba4e9a6fb18b081764d6776a28496d389aa3831d970940
  [curl]=2744f12e3aef161c0361743fa1b318296b122e566e47f381e4a63320fbcc23f4
)

cache="$(sliventaCache)"
sysroot="$cache/windows/$triplet"
srcCache="$cache/src"

compilerVersion="$("$triplet-g++-posix" --version | head -n 1)"
googletestVersion="$(dpkg-query -W -f='${Version}' googletest 2>/dev/null)" || true

# The recipe of one library: what decides its build output.
recipeHash() {
  local lib="$1"
  {
    echo "$lib ${debVersion[$lib]:-} ${dscSha256[$lib]:-}"
    declare -f "build_$lib" cmakeBuild
    [[ "$lib" != imgui ]] || declare -f buildImgui
    cat "$toolchainFile" "$repo/cmake/mingw-w64-static-libs.cmake"
    echo "$compilerVersion"
    [[ "$lib" != googletest ]] || echo "$googletestVersion"
  } | sha256sum | cut -c1-16
}
stampOf() { echo "$sysroot/.stamps/$1-$(recipeHash "$1")"; }

declare -A dscOf=()

# Configures, builds and installs the CMake project in $1 into the sysroot.
cmakeBuild() {
  local src="$1"; shift
  cmake -S "$src" -B "$src/build-windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchainFile" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$src/build-windows" -j "$jobs" &&
    cmake --install "$src/build-windows"
}

build_glfw3() {
  cmakeBuild "$1" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
}

# What rendering TrueType fonts needs, no colour bitmaps or shaping. zlib is
# Debian's: FreeType's own copy would clash with it in one static program.
build_freetype() {
  cmakeBuild "$1" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# Debian's own makefile: every stb part in one static library, headers
# under include/stb, as libstb-dev has them.
build_libstb() {
  local vars=(CC="$triplet-gcc-posix" AR="$triplet-ar" CFLAGS=-O2
    PREFIX="$sysroot" LIBDIR=lib INCLUDEDIR=include/stb)
  make -C "$1" -j"$jobs" "${vars[@]}" libstb.a stb.pc &&
    make -C "$1" "${vars[@]}" install-static install-header
}

# Dear ImGui by its shared recipe (imgui.sh).
build_imgui() {
  buildImgui "$1" "$sysroot" "$triplet-g++-posix" "$triplet-ar" "-lopengl32 -limm32" \
    -I"$sysroot/include" -I"$sysroot/include/freetype2"
}

# Debian's repacked tarball drops three generated tables; remake them with
# the tarball's own generators from Debian's Unicode data, as Debian does.
build_re2() {
  local src="$1"
  (cd "$src" &&
    perl re2/make_perl_groups.pl >re2/perl_groups.cc &&
    python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc &&
    python3 re2/make_unicode_groups.py >re2/unicode_groups.cc) || return
  cmakeBuild "$src" -DRE2_BUILD_TESTING=OFF || return
  # The CMake build installs no .pc file; the toolkit's build asks for one.
  cat >"$sysroot/lib/pkgconfig/re2.pc" <<PC
prefix=$sysroot
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: re2
Description: RE2 is a fast, safe, thread-friendly regular expression engine.
Version: ${debVersion[re2]%%+*}
Libs: -L\${libdir} -lre2
Libs.private: -pthread
Cflags: -I\${includedir} -pthread
PC
}

# curl's own makefile for Windows: Schannel for TLS (Windows' certificate
# store, so no CA bundle), SSPI, IPv6, zlib; no LDAP.
build_curl() {
  local src="$1"
  mkdir -p "$src/lib/$triplet" || return
  make -C "$src/lib" -f Makefile.mk -j"$jobs" \
    CC="$triplet-gcc-posix" AR="$triplet-ar" RC="$triplet-windres" TRIPLET="$triplet" \
    CFG=-zlib-schannel-sspi-ipv6 \
    CFLAGS="-O2 -DCURL_DISABLE_LDAP -DCURL_DISABLE_LDAPS" libcurl.a || return
  mkdir -p "$sysroot/include/curl" "$sysroot/lib/pkgconfig" || return
  install -m 0644 "$src"/include/curl/*.h "$sysroot/include/curl/" &&
    install -m 0644 "$src/lib/libcurl.a" "$sysroot/lib/" &&
    cat >"$sysroot/lib/pkgconfig/libcurl.pc" <<PC
prefix=$sysroot
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libcurl
Description: Library to transfer files with ftp, http, etc.
Version: ${debVersion[curl]%%-*}
Requires.private: zlib
Libs: -L\${libdir} -lcurl
Libs.private: -lws2_32 -lcrypt32 -lbcrypt -lsecur32
Cflags: -I\${includedir} -DCURL_STATICLIB
PC
}

# googletest for the cross-built unit tests, from Debian's googletest
# package (its /usr/src copy).
build_googletest() {
  cmakeBuild "$1" -Dgtest_disable_pthreads=OFF
}

cleanupDirs=()
cleanup() { rm -rf "${cleanupDirs[@]}"; }
trap cleanup EXIT

allStamped() {
  local lib
  for lib in "${libs[@]}" googletest; do [[ -f "$(stampOf "$lib")" ]] || return 1; done
}

if ! allStamped; then
  mkdir -p "$sysroot/.stamps" "$srcCache"
  # One build at a time per cache; whoever waited finds the work done.
  exec 9>"$cache/.windows-deps.lock"
  flock 9
  work="$(mktemp -d "${TMPDIR:-/tmp}/sliventa-windows-deps.XXXXXX")"
  cleanupDirs+=("$work")
  pending=()
  for lib in "${libs[@]}" googletest; do
    [[ -f "$(stampOf "$lib")" ]] || pending+=("$lib")
  done
  start=$SECONDS
  for lib in "${pending[@]}"; do
    [[ "$lib" == googletest ]] && continue
    pinnedBookwormSource "$lib" "${debVersion[$lib]}" "${dscSha256[$lib]}" "$srcCache" "$work"
    dscOf[$lib]="$pinnedDsc"
  done
  say "sources ready in $((SECONDS - start)) s"
  for lib in "${pending[@]}"; do
    start=$SECONDS
    if [[ "$lib" == googletest ]]; then
      [[ -d /usr/src/googletest ]] || die "/usr/src/googletest is missing (scripts/setup-windows.sh installs it)"
      cp -a /usr/src/googletest "$work/$lib"
      what="googletest $googletestVersion"
    else
      # The pins stand in for dpkg-source's check of the upload signature,
      # whose keyring (debian-keyring) this machine need not have.
      dpkg-source --no-check -x "${dscOf[$lib]}" "$work/$lib" >"$work/$lib.log" 2>&1 ||
        { cat "$work/$lib.log"; die "cannot unpack ${dscOf[$lib]}"; }
      what="$(basename "${dscOf[$lib]%.dsc}")"
    fi
    say "building $what"
    if ! "build_$lib" "$work/$lib" >>"$work/$lib.log" 2>&1; then
      tail -n 40 "$work/$lib.log" >&2
      cp "$work/$lib.log" "$cache/windows/$lib-build-failed.log"
      die "$lib failed to build; whole log in $cache/windows/$lib-build-failed.log"
    fi
    rm -f "$cache/windows/$lib-build-failed.log" "$sysroot/.stamps/$lib"-*
    echo "$what" >"$(stampOf "$lib")"
    say "built $lib in $((SECONDS - start)) s"
  done
fi
echo "$sysroot" >&3
