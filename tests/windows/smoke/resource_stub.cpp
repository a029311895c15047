// A GUI-subsystem program that carries the resources and the link settings
// of the real executable for the check from outside. It touches each
// third-party library once, so that their imports show in the check.
#include <GLFW/glfw3.h>
#include <curl/curl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <re2/re2.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) FT_Done_FreeType(library);
  const bool used = curl_version_info(CURLVERSION_NOW) != nullptr && glfwGetVersionString() != nullptr &&
                    ImGui::GetVersion() != nullptr && RE2::FullMatch("1", R"(\d)");
  return used ? 0 : 1;
}
