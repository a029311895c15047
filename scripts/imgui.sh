# Dear ImGui as the toolkit links it, on Linux and in the Windows
# cross-build: one pinned Debian 12 source package and one recipe. Sourced by
# build-imgui.sh and build-windows-deps.sh.

# The version, and the SHA-256 of its .dsc, which pins every file it lists.
imguiVersion=1.86+ds-1
imguiDscSha256=a8023a69501688316566ecd615fe98ecc53b11d305205a6636593f7066bdb7c3

# Builds the same parts as Debian's libimgui-dev that the toolkit uses (the
# core, the std::string helpers, the FreeType font builder, the GLFW and
# OpenGL2 back ends) under the same include layout, and like Debian's build
# with stb's truetype and rect-pack code from libstb; but with 32-bit
# characters, so that a path can hold any character. The width of ImWchar is
# part of the library's interface: the .pc file hands the same define to
# every user. Usage: buildImgui SRC PREFIX CXX AR LIBS_PRIVATE [CXXFLAGS...]
# (PREFIX gets lib/libimgui.a, include/imgui and lib/pkgconfig/imgui.pc).
buildImgui() {
  local src="$1" prefix="$2" cxx="$3" ar="$4" libsPrivate="$5"
  shift 5
  local obj="$src/obj-sliventa"
  local sources=(imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp
    misc/cpp/imgui_stdlib.cpp misc/freetype/imgui_freetype.cpp
    backends/imgui_impl_glfw.cpp backends/imgui_impl_opengl2.cpp)
  mkdir -p "$obj" || return
  local f pids=()
  for f in "${sources[@]}"; do
    "$cxx" -O2 -DNDEBUG -DIMGUI_USE_WCHAR32 -I"$src" "$@" \
      -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION -DIMGUI_STB_RECT_PACK_FILENAME="<stb/stb_rect_pack.h>" \
      -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION -DIMGUI_STB_TRUETYPE_FILENAME="<stb/stb_truetype.h>" \
      -c "$src/$f" -o "$obj/$(basename "${f%.cpp}").o" &
    pids+=($!)
  done
  local pid failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  ((failed == 0)) || return 1
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include/imgui/backends" || return
  rm -f "$prefix/lib/libimgui.a"
  "$ar" rcs "$prefix/lib/libimgui.a" "$obj"/*.o || return
  local inc="$prefix/include/imgui"
  install -m 0644 "$src"/*.h "$src"/misc/cpp/*.h "$src"/misc/freetype/*.h "$inc/" &&
    install -m 0644 "$src"/backends/imgui_impl_glfw.h "$src"/backends/imgui_impl_opengl2.h "$inc/backends/" &&
    cat >"$prefix/lib/pkgconfig/imgui.pc" <<PC
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include/imgui

Name: imgui
Description: Dear ImGui with 32-bit characters, the FreeType builder and the GLFW and OpenGL2 back ends
Version: ${imguiVersion%%+*}
Requires: stb
Requires.private: freetype2 glfw3
Libs: -L\${libdir} -limgui
Libs.private: $libsPrivate
Cflags: -I\${includedir} -DIMGUI_USE_WCHAR32
PC
}
