/*
 * Checks platform::formatNumber against a table of doubles and the exact text each must give, and
 * platform::holdsControl against every byte value placed inside plain text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/format.h"

// The expected texts put the switch to exponent form at the decimal exponent, not the digit count:
// 0.0001 stays fixed but 0.00005 does not, and 999999.5 stays fixed but 1e6 does not.
TEST(FormatNumber, ShortestRoundTripWithExponentOutsideMinus4To5) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {0.5, "0.5"},
      {1.0 / 3, "0.3333333333333333"},
      {2.0 / 3, "0.6666666666666666"},
      {125.4, "125.4"},
      {0.0001, "0.0001"},
      {0.00005, "5e-05"},
      {123456, "123456"},
      {999999.5, "999999.5"},
      {1e6, "1e+06"},
      {1234567, "1.234567e+06"},
      {1e21, "1e+21"},
      {1e-300, "1e-300"},
      {-2.5, "-2.5"},
      {inf, "+Inf"},
      {-inf, "-Inf"},
      {std::nan(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::formatNumber(c.value), c.text) << c.text;
}

TEST(HoldsControl, AControlCharacterIsAnyC0ByteOrDel) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // The byte sits between letters, so a check of only the first or last character would miss it.
    std::string text = "key" + std::string(1, static_cast<char>(byte)) + "end";
    EXPECT_EQ(platform::holdsControl(text), byte < 0x20 || byte == 0x7F);
  }
  EXPECT_FALSE(platform::holdsControl("KVRTK_0a1b 中文 ~"));
  EXPECT_FALSE(platform::holdsControl(""));
}
