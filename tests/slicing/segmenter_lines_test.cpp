#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slicing/format_duration.h"
#include "slicing/segmenter_lines.h"
#include "slicing/slice_video.h"
#include "support.h"

TEST(SegmenterLines, ParseGivesTheFirstSegmentNumberNamedInALine) {
  struct Case {
    std::string line;
    double number;
    std::string log;  // the conversion error line, if any
  };
  const std::vector<Case> cases = {
      {"[hls @ 0x55d1] Opening '/out/a b/00000000.ts' for writing", 0, ""},
      {"[hls @ 0x55d1] Opening '/out/a b/00000001.ts' for writing", 1, ""},
      {"[hls @ 0x55d1] Opening '/out/playlist.m3u8.tmp' for writing", 0, ""},
      {"7.ts then 9.ts", 7, ""},
      {"/x/00000012.tsv", 12, ""},
      {"x12.ts", 12, ""},
      {"12.TS", 0, ""},
      {"１２.ts", 0, ""},
      {"12ts", 0, ""},
      {".ts", 0, ""},
      {"0000000000000000000000012.ts", 12, ""},
      {"9223372036854775807.ts", 9223372036854775807.0, ""},
      {"9223372036854775808.ts", 0,
       "Error converting string to integer: parsing \"9223372036854775808\": value out of range"},
      // A file named in quotes: only its own name counts, not its folder.
      {"[hls @ 0x1] Opening '/out 7.ts dir/playlist.m3u8.tmp' for writing", 0, ""},
      {"[hls @ 0x1] Opening '/out 7.ts dir/00000003.ts' for writing", 3, ""},
      {"[hls @ 0x1] Opening 'C:\\out 7.ts dir\\00000004.ts' for writing", 4, ""},
      {"[hls @ 0x1] Opening 'C:\\out 7.ts/dir\\playlist.m3u8.tmp' for writing", 0, ""},
      {"[hls @ 0x1] Opening '00000005.ts' for writing", 5, ""},
      {"[hls @ 0x1] Opening '/it's 9.ts/00000006.ts' for writing", 6, ""},
      {"frame=  1\r[hls @ 0x1] Opening '/d 7.ts/00000002.ts' for writing", 2, ""},
      {"[hls @ 0x1] Opening '/d 7.ts/9223372036854775808.ts' for writing", 0,
       "Error converting string to integer: parsing \"9223372036854775808\": value out of range"},
      {"Output #0, hls, to '/out 7.ts dir/job/playlist.m3u8':", 0, ""},
      {"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in 5.ts/v.mp4':", 0, ""},
      {"[hls @ 0x1] Failed to open file '/out 7.ts dir/00000001.ts'", 1, ""},
      {"'/a/8.ts' then 9.ts", 8, ""},
      // Lines without a quoted name are read whole.
      {"Error opening output /out 7.ts dir/playlist.m3u8", 7, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(slicing::parseFFmpegProgressOutput(c.line), c.number) << c.line;
    std::vector<std::string> log = logLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(log, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log})
        << c.line;
  }
}

TEST(SegmenterLines, CompletionIsAnyLineCarryingTheFirstOutputsHlsLabel) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"[out#0/hls @ 0x1cb60300] video:167KiB audio:102KiB subtitle:0KiB muxing overhead: unknown",
       true},
      {"frame=  300 fps=0.0\r[out#0/hls @ 0x1] video:1KiB", true},
      {"[out#0/hls @ 0x18c32300] Terminating thread with return code -2 (No such file or directory)",
       true},
      {"[out#1/hls @ 0x1] video:1KiB", false},
      {"[out#0/mp4 @ 0x1] video:1KiB", false},
      {"[hls @ 0x1] Opening 'out/00000002.ts' for writing", false},
      {"", false},
  };
  for (const auto& [line, done] : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(slicing::checkFFmpegCompletion(line), done) << line;
    EXPECT_EQ(logLines(testing::internal::GetCapturedStderr()),
              (std::vector<std::string>{"line: " + line, done ? "re true" : "re false"}));
  }
}

TEST(SegmenterLines, FormatDurationLeavesOutZeroSecondsUnlessHoursAndMinutesShow) {
  constexpr std::int64_t ms = 1000000, s = 1000 * ms;
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0毫秒"},
      {400000, "0毫秒"},
      {999 * ms, "999毫秒"},
      {1 * s, "1秒0毫秒"},
      {1500 * ms, "1秒500毫秒"},
      {59999 * ms, "59秒999毫秒"},
      {60 * s, "1分0毫秒"},
      {60500 * ms, "1分500毫秒"},
      {61 * s, "1分1秒0毫秒"},
      {83456 * ms, "1分23秒456毫秒"},
      {65250 * ms, "1分5秒250毫秒"},
      {120 * s, "2分0毫秒"},
      {3599999 * ms, "59分59秒999毫秒"},
      {3600 * s, "1小时0分0毫秒"},
      {3600500 * ms, "1小时0分500毫秒"},
      {3601 * s, "1小时0分1秒0毫秒"},
      {3660 * s, "1小时1分0秒0毫秒"},
      {3661007 * ms, "1小时1分1秒7毫秒"},
      {7200 * s, "2小时0分0毫秒"},
      {7205 * s, "2小时0分5秒0毫秒"},
      {36000 * s, "10小时0分0毫秒"},
      {59 * s + 999999999, "59秒999毫秒"},
  };
  for (const auto& [elapsed, text] : cases) EXPECT_EQ(slicing::formatDuration(elapsed), text) << elapsed;
}

TEST(SegmenterLines, TheEstimateIsTheDurationOverFiveRoundedUp) {
  const std::vector<std::pair<double, double>> cases = {
      {0, 0}, {0.01, 1}, {5, 1}, {10, 2}, {10.01, 3}, {12, 3}, {125.4, 26}, {359999.99, 72000},
  };
  for (const auto& [duration, estimate] : cases) {
    EXPECT_EQ(slicing::estimateSegments(duration), estimate) << duration;
  }
}
