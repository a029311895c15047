/*
 * Breaks UTF-8 text into pieces that fit a pixel width, with nextCharEnd as the one step through
 * the bytes for both functions. wrapText splits at line ends and fills each line greedily, backing
 * up to the last blank. shortenMiddle keeps a measured tail and head around an ellipsis. Widths
 * come only from the TextMeasurer, one character at a time.
 */
#include "toolkit/text_layout.h"

namespace toolkit {

size_t nextCharEnd(std::string_view text, size_t i) {
  if (i >= text.size()) return text.size();
  unsigned char c = static_cast<unsigned char>(text[i]);
  // Length from the lead byte: below 0x80 one, 110xxxxx two, 1110xxxx three, 11110xxx four; a
  // continuation or other byte is one. Example: "é" is C3 A9, and 0xC3 >> 5 is 6, so two.
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
  // A truncated or broken sequence advances one byte only, so every walk still moves forward.
  if (i + len > text.size()) return i + 1;
  for (size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return i + 1;
  return i + len;
}

std::vector<TextLine> wrapText(std::string_view text, float maxWidth, const TextMeasurer& m,
                               TextStyle style) {
  std::vector<TextLine> lines;
  size_t paragraph = 0;
  while (true) {
    size_t stop = text.find('\n', paragraph);
    if (stop == std::string_view::npos) stop = text.size();
    size_t begin = paragraph;
    // An empty paragraph, from a blank line or an empty text, still pushes one empty line.
    do {
      // Greedy: as many characters as fit, remembering the last blank.
      size_t end = begin, afterBlank = 0;
      float width = 0, widthAtBlank = 0;
      while (end < stop) {
        size_t next = nextCharEnd(text, end);
        float w = width + m.measure(text.substr(end, next - end), style).x;
        // The end > begin test lets a character wider than maxWidth take a line alone, so begin
        // always advances.
        if (w > maxWidth && end > begin) break;
        width = w;
        end = next;
        if (text[end - 1] == ' ') {
          afterBlank = end;
          widthAtBlank = width;
        }
      }
      // Backs up to the last blank only when the line broke early; that blank stays on this line
      // and in its width.
      if (end < stop && afterBlank > begin) {
        end = afterBlank;
        width = widthAtBlank;
      }
      lines.push_back({begin, end, width});
      begin = end;
    } while (begin < stop);
    if (stop >= text.size()) break;
    paragraph = stop + 1;
  }
  return lines;
}

std::string shortenMiddle(std::string_view text, float maxWidth, const TextMeasurer& m,
                          TextStyle style) {
  if (m.measure(text, style).x <= maxWidth) return std::string(text);
  static constexpr std::string_view ellipsis = "…";
  float budget = maxWidth - m.measure(ellipsis, style).x;
  // Character starts, to walk the end backwards.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i = nextCharEnd(text, i)) starts.push_back(i);
  // The end gets half the room first (it names the file), the start the rest.
  size_t tail = text.size();
  float tailWidth = 0;
  for (size_t k = starts.size(); k-- > 0;) {
    float w = m.measure(text.substr(starts[k], tail - starts[k]), style).x;
    // The tail takes at most half the budget; the head then fills whatever the tail left, so a
    // short tail gives the head more room.
    if (tailWidth + w > budget / 2) break;
    tailWidth += w;
    tail = starts[k];
  }
  size_t head = 0;
  float headWidth = 0;
  while (head < tail) {
    size_t next = nextCharEnd(text, head);
    float w = m.measure(text.substr(head, next - head), style).x;
    if (headWidth + tailWidth + w > budget) break;
    headWidth += w;
    head = next;
  }
  return std::string(text.substr(0, head)) + std::string(ellipsis) + std::string(text.substr(tail));
}

}  // namespace toolkit
