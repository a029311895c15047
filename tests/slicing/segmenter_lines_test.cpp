/*
 * These tests cover the segmenter line parsers. parseFFmpegProgressOutput finds a job segment's
 * number and name in the muxer's opening line. OutputStreamNotes gathers facts about each output
 * stream from lines fed to read() in order. checkFFmpegCompletion looks for the first output's hls
 * label. formatDuration turns nanoseconds into text, and estimateSegments derives the expected
 * segment count from a duration. Log output is captured from stderr and compared where these
 * functions log.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "slicing/format_duration.h"
#include "slicing/segmenter_lines.h"
#include "slicing/slice_video.h"
#include "support.h"

// A number is returned only for "Opening '<prefix><digits>.ts' for writing". The prefix must match
// exactly, with no subfolder after it. Seven digits are refused, nine are accepted, the suffix
// must be lowercase ".ts", and the line must say "writing". A prefix that itself contains ".ts", a
// quote or a backslash still parses. An empty prefix accepts only a bare name.
TEST(SegmenterLines, OnlyTheOpeningOfASegmentFileOfTheJobFolderNamesASegment) {
  struct Case {
    std::string prefix, line;
    std::optional<std::int64_t> number;
    std::string log;  // the conversion error line, if any
  };
  const std::string job = "/out/a b/7a1c/";
  const std::vector<Case> cases = {
      {job, "[hls @ 0x55d1] Opening '/out/a b/7a1c/00000000.ts' for writing", 0, ""},
      {job, "[hls @ 0x55d1] Opening '/out/a b/7a1c/00000001.ts' for writing", 1, ""},
      {job, "frame=  1\r[hls @ 0x1] Opening '/out/a b/7a1c/00000002.ts' for writing", 2, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/7a1c/123456789.ts' for writing", 123456789, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/7a1c/9223372036854775808.ts' for writing", std::nullopt,
       "Error converting string to integer: parsing \"9223372036854775808\": value out of range"},
      // Any other file, or a segment file that is not the job's.
      {job, "[hls @ 0x55d1] Opening '/out/a b/7a1c/playlist.m3u8.tmp' for writing", std::nullopt, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/00000003.ts' for writing", std::nullopt, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/7a1c/x/00000003.ts' for writing", std::nullopt, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/7a1c/0000003.ts' for writing", std::nullopt, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/7a1c/00000003.tsv' for writing", std::nullopt, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/7a1c/00000003.TS' for writing", std::nullopt, ""},
      {job, "[hls @ 0x1] Opening '/out/a b/7a1c/00000003.ts' for reading", std::nullopt, ""},
      {job, "[hls @ 0x1] Failed to open file '/out/a b/7a1c/00000001.ts'", std::nullopt, ""},
      // The input's name and its metadata.
      {job, "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/match 0042.ts.mp4':", std::nullopt, ""},
      {job, "    title           : rec_20240101.ts", std::nullopt, ""},
      {job, "    title           : Opening '/out/a b/7a1c/00000009.ts' for writing now", std::nullopt, ""},
      {job, "7.ts then 9.ts", std::nullopt, ""},
      // A segmenter working inside the job folder names its segments alone.
      {"", "[hls @ 0x1] Opening '00000005.ts' for writing", 5, ""},
      {"", "[hls @ 0x1] Opening '/out%d/00000005.ts' for writing", std::nullopt, ""},
      {"C:\\out 7.ts dir/job/", "[hls @ 0x1] Opening 'C:\\out 7.ts dir/job/00000004.ts' for writing", 4, ""},
      {"/it's 9.ts/", "[hls @ 0x1] Opening '/it's 9.ts/00000006.ts' for writing", 6, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    std::optional<slicing::OpenedSegment> opened = slicing::parseFFmpegProgressOutput(c.line, c.prefix);
    std::vector<std::string> log = logLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(opened.has_value(), c.number.has_value()) << c.line;
    if (opened) {
      EXPECT_EQ(opened->number, *c.number) << c.line;
      // The full path is taken between the first and last quote of the line, so a quote inside the
      // path, as in "/it's 9.ts/", stays part of the path. The prefix joined with the returned
      // name must equal that path.
      EXPECT_EQ(c.prefix + opened->name, c.line.substr(c.line.find('\'') + 1, c.line.rfind('\'') - c.line.find('\'') - 1));
    }
    EXPECT_EQ(log, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log})
        << c.line;
  }
}

// A muxer warning counts only when the line starts with its bracket tag, so the metadata line
// naming stream 6 is ignored. A stream is an attached picture only if a "Stream #0:N" line saying
// so appears in the Output #0 description before "Press [q]". That excludes the input's stream 2,
// the metadata comment and the stream 4 line after the prompt.
TEST(SegmenterLines, TheNotesOnOutputStreamsComeFromTheMuxersWarningAndTheOutputDescription) {
  // As the held ffmpeg describes an MP4 with an AAC track and a cover.
  const std::vector<std::string> lines = {
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/cover.mp4':",
      "  Stream #0:0[0x1](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp (default)",
      "  Stream #0:2[0x0]: Video: mjpeg, none, 90k tbr, 90k tbn (attached pic)",
      "Stream mapping:",
      "  Stream #0:2 -> #0:0 (copy)",
      "Output #0, hls, to '/out/job/playlist.m3u8':",
      "  Metadata:",
      "    comment         :   Stream #0:3: Video: png (attached pic)",
      "  Stream #0:0: Video: mjpeg, none, q=2-31, 90k tbr, 90k tbn (attached pic)",
      "  Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp (default)",
      "Press [q] to stop, [?] for help",
      "  Stream #0:4: Video: png, none (attached pic)",
      "[mpegts @ 0x28f0e840] Stream 0, codec mjpeg, is muxed as a private data stream and may not "
      "be recognized upon reading.",
      "[mpegts @ 0x1] Stream 5, codec av1, is muxed as a private data stream and may not be "
      "recognized upon reading.",
      "    title           : Stream 6, codec vp9, is muxed as a private data stream",
  };
  slicing::OutputStreamNotes notes;
  for (const std::string& line : lines) notes.read(line);
  EXPECT_EQ(notes.privateDataCodecs(), (std::map<int, std::string>{{0, "mjpeg"}, {5, "av1"}}));
  std::vector<int> pictures;
  for (int index = 0; index < 8; ++index) {
    if (notes.isAttachedPicture(index)) pictures.push_back(index);
  }
  // Not the input's stream 2, nor lines outside the output's description.
  EXPECT_EQ(pictures, std::vector<int>{0});
}

// The label "[out#0/hls" may appear anywhere in the line; another output index or another muxer
// does not count. Every call logs the line and its result.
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

// Input is in nanoseconds. Sub-millisecond parts are cut off: 400000 ns gives 0毫秒, and 59 s plus
// 999999999 ns gives 59秒999毫秒. Under an hour, zero seconds are left out. From one hour up, minutes
// always show, and zero seconds show only when minutes are non-zero, as in 1小时1分0秒0毫秒.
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

// The value is duration / 5 rounded up: 10.01 gives 2.002 and so 3, 125.4 gives 25.08 and so 26,
// 359999.99 gives 72000. Zero stays 0.
TEST(SegmenterLines, TheEstimateIsTheDurationOverFiveRoundedUp) {
  const std::vector<std::pair<double, double>> cases = {
      {0, 0}, {0.01, 1}, {5, 1}, {10, 2}, {10.01, 3}, {12, 3}, {125.4, 26}, {359999.99, 72000},
  };
  for (const auto& [duration, estimate] : cases) {
    EXPECT_EQ(slicing::estimateSegments(duration), estimate) << duration;
  }
}
