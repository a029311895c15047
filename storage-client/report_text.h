#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// "512 B" below 1024 bytes, otherwise two decimals in KB, MB, GB, TB or PB
// (powers of 1024), as in "12.34 MB".
std::string sizeText(std::uint64_t bytes);

// Duration with unit letters: "0s", "850ms", "1.5µs", "6.0251234s",
// "1m2.5s", "1h0m3s".
std::string durationText(std::chrono::nanoseconds duration);

// One progress update: a carriage return, the 50-column bar, the percentage
// of files done, done/total, the successful count after "Total:" and the
// bytes moved per second; trailing blanks wipe a longer previous update.
std::string progressUpdateText(std::int64_t done, std::int64_t total, std::int64_t succeeded,
                               std::uint64_t bytesPerSecond);

// "2024-05-01 12:34:56.789" in local time.
std::string localTimestamp(std::chrono::system_clock::time_point when);

// One log line: timestamp, " INFO ", " NOTICE " or " ERROR ", the text and a
// line feed.
std::string logLine(std::chrono::system_clock::time_point when, const char* level, const std::string& text);

struct RunSummary {
  std::int64_t found = 0;
  std::int64_t succeeded = 0;
  std::int64_t failed = 0;
  std::uint64_t bytesSucceeded = 0;
  std::chrono::nanoseconds elapsed{0};
};

// The three closing summary texts (without timestamp and level).
std::string summaryCountsText(const RunSummary& summary);
std::string summarySpeedText(const RunSummary& summary);
std::string summaryElapsedText(const RunSummary& summary);
