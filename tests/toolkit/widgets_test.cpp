/*
 * Checks that progress values outside 0 to 1, infinities and NaN land at the nearest end of both
 * the bar's fill and its percent text, and that the extension filter compares only a name's last
 * extension, ignoring case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toolkit/file_dialogs.h"
#include "toolkit/widgets.h"

using namespace toolkit;

// The percent text rounds down, so 2/3 shows 66% and not 67%; NaN counts as the low end.
TEST(ProgressBar, ShowsValuesOutsideTheRangeAtTheNearestEnd) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value, fill;
    const char* text;
  } cases[] = {
      {0, 0, "0%"},         {1.0 / 3, 1.0 / 3, "33%"}, {2.0 / 3, 2.0 / 3, "66%"},
      {1, 1, "100%"},       {1.5, 1, "100%"},          {inf, 1, "100%"},
      {-0.2, 0, "0%"},      {-inf, 0, "0%"},           {nan, 0, "0%"},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(clampProgress(c.value), c.fill) << c.value;
    EXPECT_EQ(progressText(c.value), c.text) << c.value;
  }
}

// A name of just "mp4" has no extension while ".mp4" counts as one, and a trailing space makes the
// extension differ.
TEST(ExtensionFilter, ComparesTheLastExtensionWithoutRegardToCase) {
  ExtensionFilter mp4({".mp4"});
  struct Case {
    const char* name;
    bool offered;
  } cases[] = {
      {"clip.mp4", true},    {"CLIP.MP4", true},      {"clip.Mp4", true},
      {"a.b.mp4", true},     {"clip.mp4.txt", false}, {"clip.mov", false},
      {"mp4", false},        {"clip.mp", false},      {".mp4", true},
      {"clip.mp4 ", false},  {"视频 一.MP4", true},
  };
  for (const Case& c : cases) EXPECT_EQ(mp4.matches(c.name), c.offered) << c.name;
}
