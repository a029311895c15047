# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers. The
# -posix ones: the win32-thread variants have no std::thread or std::mutex.
# Third-party libraries come from the sysroot that
# scripts/build-windows-deps.sh fills in the cache outside the clone;
# test programs run through Wine with the prefix of scripts/setup-wine.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SLIVENTA_WINDOWS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SLIVENTA_WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SLIVENTA_WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SLIVENTA_WINDOWS_TRIPLET}-windres)
set(CMAKE_AR ${SLIVENTA_WINDOWS_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SLIVENTA_WINDOWS_TRIPLET}-ranlib CACHE FILEPATH "")

# The same cache folder as the rest of the build; worked out from the
# environment every time, because try_compile reads this file anew.
if(DEFINED ENV{SLIVENTA_CACHE})
  set(sliventaCache "$ENV{SLIVENTA_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(sliventaCache "$ENV{XDG_CACHE_HOME}/sliventa")
else()
  set(sliventaCache "$ENV{HOME}/.cache/sliventa")
endif()
set(SLIVENTA_WINDOWS_SYSROOT "${sliventaCache}/windows/${SLIVENTA_WINDOWS_TRIPLET}")
set(SLIVENTA_WINE_PREFIX "${sliventaCache}/windows/wine-prefix")

# Headers and libraries only from the sysroot and Debian's mingw-w64
# packages (zlib among them); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH "${SLIVENTA_WINDOWS_SYSROOT}" /usr/${SLIVENTA_WINDOWS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static-libs.cmake")

# pkg-config sees only the sysroot's .pc files, and every library is static,
# so the private dependencies (gdi32, ws2_32, ...) belong on the link line.
set(ENV{PKG_CONFIG_LIBDIR}
    "${SLIVENTA_WINDOWS_SYSROOT}/lib/pkgconfig:/usr/${SLIVENTA_WINDOWS_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")

# One executable with no DLLs of its own: winpthreads, libgcc and libstdc++
# go in statically, so it imports only Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine turns the arguments into UTF-16 with the locale's character set; in
# the C locale a CJK path arrives mangled.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPREFIX=${SLIVENTA_WINE_PREFIX}" WINEDEBUG=-all
        "WINEDLLOVERRIDES=mscoree,mshtml=" LC_ALL=C.UTF-8 wine)
