#pragma once
// Fonts for characters the theme's font lacks: found with fontconfig, on
// Windows among the system's own font files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// Font files that cover a code point, best first: an emoji font before any
// other. Empty when none does.
std::vector<std::string> findFallbackFonts(uint32_t codePoint);

// A font file for plain sans-serif text, for when the theme gives no font.
std::optional<std::string> findSansFont();

}  // namespace toolkit
