/*
 * Checks the storage client's report text helpers against exact expected strings: byte sizes,
 * durations, a one-line progress bar, the run summary lines and timestamped log lines. Each test
 * feeds fixed inputs, so any change to spacing, rounding or unit choice shows up as a mismatch.
 */
#include "report_text.h"

#include <gtest/gtest.h>

#include <regex>

using namespace std::chrono_literals;

// The unit steps up only at exactly 1024 of the one below: 1073741823 bytes is one byte short of a
// GB and prints as 1024.00 MB. PB is the largest unit, so 3 × 1024 PB stays 3072.00 PB.
TEST(SizeText, BytesThenTwoDecimalsPerPowerOf1024) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {524288, "512.00 KB"},
      {1048576, "1.00 MB"},
      {12939428, "12.34 MB"},
      {1073741823, "1024.00 MB"},
      {1073741824, "1.00 GB"},
      {1610612736, "1.50 GB"},
      {1099511627776, "1.00 TB"},
      {1125899906842624, "1.00 PB"},
      {3 * 1125899906842624ull * 1024, "3072.00 PB"},
  };
  for (const auto& c : cases) EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
}

// Below a second, the largest of ns, µs and ms that fits is used and trailing zeros are dropped
// (1500ns gives 1.5µs). From a minute on, hours and minutes come as whole parts before the seconds
// (25h + 1min + 1ns gives 25h1m0.000000001s). A negative duration keeps its minus sign in front.
TEST(DurationText, UnitLettersLikeTheTransferLogs) {
  struct Case {
    std::chrono::nanoseconds duration;
    const char* text;
  } cases[] = {
      {0ns, "0s"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {1500ns, "1.5µs"},
      {850ms, "850ms"},
      {1234567ns, "1.234567ms"},
      {1s, "1s"},
      {6025123400ns, "6.0251234s"},
      {59900ms, "59.9s"},
      {60s, "1m0s"},
      {62500ms, "1m2.5s"},
      {3603s, "1h0m3s"},
      {25h + 1min + 1ns, "25h1m0.000000001s"},
      {-1500ms, "-1.5s"},
  };
  for (const auto& c : cases) EXPECT_EQ(durationText(c.duration), c.text) << c.duration.count();
}

TEST(ProgressUpdateText, FixedLayoutWithCarriageReturnAndTrailingBlanks) {
  // The bar has 50 cells: 1 of 4 fills 12 of them (50 × 1/4 = 12.5, cut down), followed by 25%,
  // the right-aligned counts, the total and the speed. All three cases end in 13 blanks.
  EXPECT_EQ(progressUpdateText(1, 4, 1, 2048),
            "\r|############                                      | 25%      1/4  Total:1  Speed: 2.00 KB/s" +
                std::string(13, ' '));
  EXPECT_EQ(progressUpdateText(21, 21, 20, 0),
            "\r|" + std::string(50, '#') + "|100%     21/21  Total:20  Speed: 0 B/s" + std::string(13, ' '));
  // Zero of zero counts as complete, giving a full bar and 100% with no division by zero.
  EXPECT_EQ(progressUpdateText(0, 0, 0, 0),
            "\r|" + std::string(50, '#') + "|100%      0/0  Total:0  Speed: 0 B/s" + std::string(13, ' '));
}

TEST(SummaryTexts, CountsSizeSpeedAndElapsed) {
  RunSummary summary{21, 20, 1, 12939428, 6025123400ns};
  EXPECT_EQ(summaryCountsText(summary), "21 files are being uploaded, 20 Successed, 1 Failed,Size: 12.34 MB");
  // 12939428 bytes over 6.0251234 s is about 2147578 B/s, which is 2.048 MB/s and rounds to 2.05.
  EXPECT_EQ(summarySpeedText(summary), "Average speed  2.05 MB/s");
  EXPECT_EQ(summaryElapsedText(summary), "Elapsed : 6.0251234s");
  // An empty summary has zero elapsed time and prints a speed of 0 B/s.
  EXPECT_EQ(summarySpeedText(RunSummary{}), "Average speed  0 B/s");
}

TEST(LogLine, TimestampLevelTextAndLineFeed) {
  std::string line = logLine(std::chrono::system_clock::now(), "INFO", "hello");
  // The clock is live, so only the shape is matched: date, time to the millisecond, level, text,
  // and a final line feed.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} INFO hello\n)"))) << line;
}
