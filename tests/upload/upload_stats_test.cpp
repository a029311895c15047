// The two text operations on the storage client's output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "upload/upload_stats.h"

using upload::UploadStats;

// The number is read only from the digits that touch "Total:". The match is case-sensitive and
// allows no blank after the colon. Only the first match counts: "Total:3 … Total:4" gives 3.
// Leading zeros are accepted, and 9223372036854775807 is the largest value read. When nothing
// matches, value is 200 with an error. A count one past that largest value gives 0 and an error
// quoting the digits. A later valid Total:4 is not used in its place.
TEST(ExtractTotalValue, TakesTheFirstCountDirectlyAfterTotal) {
  struct Case {
    std::string text;
    double value;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"|  5%      1/20  Total:1  Speed: 1.00 MB/s", 1, ""},
      {"Total:3  Speed: 0 B/s\r|Total:4  Speed", 3, ""},
      {"Total:007", 7, ""},
      {"Total:0000000000000000000000021", 21, ""},
      {"Total:9223372036854775807", 9223372036854775807.0, ""},
      {"Total: 5", 200, "no total found in the text"},
      {"total:5", 200, "no total found in the text"},
      {"", 200, "no total found in the text"},
      {"Total:9223372036854775808", 0, "parsing \"9223372036854775808\": value out of range"},
      {"Total:99999999999999999999  Total:4", 0, "parsing \"99999999999999999999\": value out of range"},
  };
  for (const Case& c : cases) {
    // Both fields are checked in every case, because the value on failure (200 or 0) is part of
    // the contract.
    upload::TotalValue got = upload::extractTotalValue(c.text);
    EXPECT_EQ(got.value, c.value) << c.text;
    EXPECT_EQ(got.error, c.error) << c.text;
  }
}

// Each item is searched for on its own, so order, line breaks and surrounding log text don't
// matter. An item that is absent keeps its default: 0 for the counts and "" for the texts.
TEST(ParseUploadStats, FindsEachSummaryItemByItself) {
  struct Case {
    std::string text;
    UploadStats stats;
  };
  const std::string when = "2026-12-13 18:53:21.301 INFO ";
  // The record's field order is Successed, Failed, TotalSize, AverageSpeed, Elapsed.
  const std::vector<Case> cases = {
      {when + "21 files are being uploaded, 21 Successed, 0 Failed,Size: 12.34 MB\n" + when +
           "Average speed  2.05 MB/s\n" + when + "Elapsed : 6.0251234s\n",
       {21, 0, "12.34 MB", "2.05 MB/s", "6.0251234"}},
      // Out of order and spread over pieces of lines.
      {"Elapsed:59.9s 3 Failed x 0000000000000000000000021 Successed", {21, 3, "", "", "59.9"}},
      {"Elapsed\t: \r\n0s", {0, 0, "", "", "0"}},
      // Every unit the client writes, as it wrote it; durations in seconds.
      {"Size: 512.00 KB Average speed  850.00 KB/s Elapsed : 1m0.5s", {0, 0, "512.00 KB", "850.00 KB/s", "60.5"}},
      {"Size: 1.50 GB Elapsed : 850ms Average speed 2.05 MB/s", {0, 0, "1.50 GB", "", "0.85"}},
      {"Size: 1023.99 MB Average speed  1023.99 MB/s", {0, 0, "1023.99 MB", "1023.99 MB/s", ""}},
      {"Failed,Size: 0 B\nAverage speed  0 B/s\nElapsed : 0s", {0, 0, "0 B", "0 B/s", "0"}},
      {"Size: 3.00 TB Average speed  1.25 GB/s Elapsed : 1h0m3s", {0, 0, "3.00 TB", "1.25 GB/s", "3603"}},
      {"Size: 2.00 PB Average speed  7.50 TB/s", {0, 0, "2.00 PB", "7.50 TB/s", ""}},
      // Not the client's units.
      {"Size: 12.34 XB Average speed  2.05 MB/min Elapsed : 3d", {}},
      {"no summary here", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    upload::UploadStatsResult got = upload::parseUploadStats(c.text);
    // A record is returned without error for every case here, including empty text and text with
    // no summary.
    ASSERT_EQ(got.error, "") << c.text;
    ASSERT_TRUE(got.stats.has_value());
    EXPECT_EQ(got.stats->Successed, c.stats.Successed) << c.text;
    EXPECT_EQ(got.stats->Failed, c.stats.Failed) << c.text;
    EXPECT_EQ(got.stats->TotalSize, c.stats.TotalSize) << c.text;
    EXPECT_EQ(got.stats->AverageSpeed, c.stats.AverageSpeed) << c.text;
    EXPECT_EQ(got.stats->Elapsed, c.stats.Elapsed) << c.text;
  }
}

// A count beyond the largest 64-bit signed value gives no record at all. The error names which
// count failed and wraps the same parse message that extractTotalValue gives.
TEST(ParseUploadStats, ACountTooLargeGivesNoRecord) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"99999999999999999999 Successed, 0 Failed",
       "error parsing successed number: parsing \"99999999999999999999\": value out of range"},
      {"21 Successed, 9223372036854775808 Failed",
       "error parsing failed number: parsing \"9223372036854775808\": value out of range"},
  };
  for (const auto& [text, error] : cases) {
    upload::UploadStatsResult got = upload::parseUploadStats(text);
    EXPECT_FALSE(got.stats.has_value()) << text;
    EXPECT_EQ(got.error, error);
  }
}

// Every form becomes decimal seconds. Plain seconds are kept as written, so "1.000s" gives
// "1.000". The other forms are computed and lose trailing zeros: "850ms" gives 0.85, "1m0s" gives
// 60, and "2h30m0.25s" is 7200+1800+0.25 = 9000.25. Any text that isn't one of the client's forms
// gives "".
TEST(DurationSeconds, EveryFormOfTheClientInSeconds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0s", "0"},
      {"6.0251234s", "6.0251234"},
      {"59.9s", "59.9"},
      {"1.000s", "1.000"},  // plain seconds as written
      {"850ms", "0.85"},
      {"23.220076ms", "0.023220076"},
      {"1ms", "0.001"},
      {"999.999999ms", "0.999999999"},
      {"12.5\xC2\xB5s", "0.0000125"},
      {"999ns", "0.000000999"},
      {"1m0s", "60"},
      {"1m2.5s", "62.5"},
      {"59m59.999999999s", "3599.999999999"},
      {"1h0m3s", "3603"},
      {"2h30m0.25s", "9000.25"},
      {"1h2m3.0000000009s", "3723"},  // finer than a nanosecond
      // Not a duration of the client.
      {"", ""},
      {"s", ""},
      {"850", ""},
      {"1m", ""},
      {"1h850ms", ""},
      {"1.5m3s", ""},
      {"1.2.3ms", ""},
      {"99999999999999999999h0m0s", ""},
      {"5124096h0m0s", ""},  // beyond 2^64 nanoseconds
  };
  // An empty result is how a rejected duration shows, so "" is the expected value for each invalid
  // form.
  for (const auto& [duration, seconds] : cases) EXPECT_EQ(upload::durationSeconds(duration), seconds) << duration;
}
