/*
 * Asks fontconfig for its best match to a pattern and returns that font's file, with one mutex
 * around every query. For a code point, an emoji pattern goes before a plain one, each asking for
 * that character; since a match is returned even when nothing covers it, its charset is checked
 * again.
 */
#include "toolkit/fallback_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

namespace toolkit {
namespace {

std::mutex fcMutex;  // fontconfig's default configuration is not thread-safe to load

std::optional<std::string> matchFile(FcPattern* pattern, std::optional<uint32_t> mustCover) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<std::string> file;
  if (match) {
    FcChar8* path = nullptr;
    FcCharSet* charset = nullptr;
    // With no code point to cover, any match counts.
    bool covers = !mustCover ||
                  (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                   FcCharSetHasChar(charset, *mustCover));
    if (covers && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  return file;
}

}  // namespace

std::vector<std::string> findFallbackFonts(uint32_t codePoint) {
  std::lock_guard lock(fcMutex);
  std::vector<std::string> files;
  for (const char* name : {"emoji", ""}) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcCharSetDestroy(charset);
    // Both queries may land on one file; it is kept once, at the emoji query's place.
    if (auto file = matchFile(pattern, codePoint);
        file && std::find(files.begin(), files.end(), *file) == files.end())
      files.push_back(*file);
    FcPatternDestroy(pattern);
  }
  return files;
}

std::optional<std::string> findSansFont() {
  std::lock_guard lock(fcMutex);
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  auto file = matchFile(pattern, std::nullopt);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace toolkit
