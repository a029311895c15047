#pragma once
// Reading the storage client's output: its running count of uploaded files
// and its closing summary.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace upload {

// The statistics of one summary; an item the text lacks stays at zero or
// empty.
struct UploadStats {
  std::int64_t Successed = 0;
  std::int64_t Failed = 0;
  std::string TotalSize;     // in the client's unit, as "12.34 MB" or "512.00 KB"
  std::string AverageSpeed;  // as "2.05 MB/s" or "850.00 KB/s"
  std::string Elapsed;       // seconds without the unit, as "6.0251234" or "0.85"
  bool operator==(const UploadStats&) const = default;
};

struct TotalValue {
  double value = 0;   // 200 when no count is found, 0 when it is too large
  std::string error;  // empty on success
};

// The first count directly after "Total:".
TotalValue extractTotalValue(std::string_view text);

struct UploadStatsResult {
  std::optional<UploadStats> stats;  // none when a count is too large
  std::string error;                 // empty on success
};

// The summary items found anywhere in the text, each by its own search.
UploadStatsResult parseUploadStats(std::string_view text);

// One of the client's durations ("0s", "850ms", "6.0251234s", "1m2.5s",
// "1h0m3s", also in ns and µs) in seconds: "0.85", "62.5", "3603"; plain
// seconds as written. Empty for anything else.
std::string durationSeconds(std::string_view duration);

}  // namespace upload
