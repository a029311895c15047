# Read after CMake's platform settings, which would prefer import libraries
# (.dll.a): find only static archives, so that a library such as Debian's
# mingw zlib, which ships both, is linked in rather than needing its DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
