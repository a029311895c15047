#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "platform/files.h"
#include "toolkit/fallback_fonts.h"

// Windows has no fontconfig: the candidates are the system's own font files,
// each kept only if FreeType finds the character in it.
namespace toolkit {
namespace {

std::string fontsFolder() {
  std::optional<std::string> windows = platform::readEnvironment("WINDIR");
  return (windows && !windows->empty() ? *windows : std::string("C:\\Windows")) + "\\Fonts\\";
}

bool fontCovers(const std::string& file, std::optional<uint32_t> codePoint) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool covers = FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
                (!codePoint || FT_Get_Char_Index(face, *codePoint) != 0);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return covers;
}

}  // namespace

std::vector<std::string> findFallbackFonts(uint32_t codePoint) {
  std::vector<std::string> files;
  // Segoe UI Emoji first (colour glyphs), then Segoe UI Symbol.
  for (const char* name : {"seguiemj.ttf", "seguisym.ttf"}) {
    std::string file = fontsFolder() + name;
    if (fontCovers(file, codePoint)) files.push_back(file);
  }
  return files;
}

std::optional<std::string> findSansFont() {
  for (const char* name : {"segoeui.ttf", "arial.ttf", "tahoma.ttf"}) {
    std::string file = fontsFolder() + name;
    if (fontCovers(file, std::nullopt)) return file;
  }
  return std::nullopt;
}

}  // namespace toolkit
