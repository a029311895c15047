// Fitting texts into a width, with a measurer that makes the cases easy to
// read: an ASCII character is 1 wide, any other character 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/glyphs.h"
#include "toolkit/text_layout.h"
#include "toolkit/widgets.h"

using namespace toolkit;

namespace {

class CellMeasurer : public TextMeasurer {
 public:
  Vec measure(std::string_view text, TextStyle) const override {
    float w = 0;
    for (uint32_t c : decodeUtf8(text)) w += c < 0x80 ? 1 : 2;
    return {w, 1};
  }
};

std::vector<std::string> wrapped(std::string_view text, float width) {
  std::vector<std::string> out;
  for (const TextLine& l : wrapText(text, width, CellMeasurer())) {
    out.emplace_back(text.substr(l.begin, l.end - l.begin));
    EXPECT_LE(l.width, std::max(width, 2.0f)) << out.back();
  }
  return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextLayout, NextCharEndNeverSplitsASequence) {
  std::string s = "a视\xf0\x9f\x98\x80z\xe8";  // 1, 3, 4, 1 bytes, then a cut sequence
  std::vector<size_t> ends;
  for (size_t i = 0; i < s.size(); i = nextCharEnd(s, i)) ends.push_back(nextCharEnd(s, i));
  EXPECT_EQ(ends, (std::vector<size_t>{1, 4, 8, 9, 10}));
}

TEST(TextLayout, WrapsAtBlanksElseAnywhereBetweenCharacters) {
  struct Case {
    const char* text;
    float width;
    Lines lines;
  } cases[] = {
      {"short", 10, {"short"}},
      {"one two three", 8, {"one two ", "three"}},
      // A path without blanks breaks where the width ends.
      {"/tmp/abcdefghij/uuid", 8, {"/tmp/abc", "defghij/", "uuid"}},
      // Two-wide characters are never cut: 存储位置：is 10 wide.
      {"存储位置：/a", 5, {"存储", "位置", "：/a"}},
      // Line ends are kept as breaks; an empty line stays.
      {"总用时: 1秒\n\n存储位置：/x", 40, {"总用时: 1秒", "", "存储位置：/x"}},
      // Narrower than one character: one character a line, never none.
      {"视频", 1, {"视", "频"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text;
}

TEST(TextLayout, ShortensInTheMiddleAtCharacterBoundaries) {
  CellMeasurer m;
  struct Case {
    const char* text;
    float width;
    const char* shown;
  } cases[] = {
      {"fits", 4, "fits"},
      {"/home/op/videos/clip.mp4", 11, "/home….mp4"},
      // The ellipsis is 2 wide; 视频 are 2 each and are kept whole or left out.
      {"视频视频视频", 8, "视频…频"},
      {"视频视频视频", 7, "视…频"},
      {"abcdef", 2, "…"},
  };
  for (const Case& c : cases) {
    std::string shown = shortenMiddle(c.text, c.width, m);
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_LE(m.measure(shown, {}).x, std::max(c.width, 2.0f)) << c.text;
  }
}

TEST(TextLayout, DoubleClickTakesTheWordAroundIt) {
  std::string message = "总用时: 6秒\n存储位置：/tmp/输出 目录/3f2a";
  auto word = [&](std::string_view at) {
    auto [a, b] = wordAround(message, message.find(at));
    return message.substr(a, b - a);
  };
  EXPECT_EQ(word("/tmp"), "/tmp/输出");
  EXPECT_EQ(word("3f2a"), "目录/3f2a");
  EXPECT_EQ(word("存储"), "存储位置");
  EXPECT_EQ(word("6秒"), "6秒");
  std::string url = "回看地址: https://replay.kovrel.tv/replay/x/playlist.m3u8";
  auto [a, b] = wordAround(url, url.find("replay."));
  EXPECT_EQ(url.substr(a, b - a), "https://replay.kovrel.tv/replay/x/playlist.m3u8");
}
