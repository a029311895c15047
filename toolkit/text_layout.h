#pragma once
// Fitting text into a width: wrapping (dialogs) and shortening in the middle
// (one-line labels). Breaks fall only between whole UTF-8 characters.
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/widget.h"

namespace toolkit {

// The end of the UTF-8 character that starts at byte i (a malformed byte
// counts as one character).
size_t nextCharEnd(std::string_view text, size_t i);

// One wrapped line: bytes [begin, end) of the text, without its line end.
struct TextLine {
  size_t begin = 0, end = 0;
  float width = 0;
};

// Splits at line ends, then breaks each line to fit maxWidth: after the last
// blank that fits, else after the last character that fits (paths without
// blanks). A line always takes at least one character.
std::vector<TextLine> wrapText(std::string_view text, float maxWidth, const TextMeasurer& m,
                               TextStyle style = {});

// The text itself when it fits maxWidth, else its start and its end with "…"
// between them, as wide as fits.
std::string shortenMiddle(std::string_view text, float maxWidth, const TextMeasurer& m,
                          TextStyle style = {});

}  // namespace toolkit
