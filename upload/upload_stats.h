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
  std::string TotalSize;     // as "12.34 MB"
  std::string AverageSpeed;  // as "2.05 MB/s"
  std::string Elapsed;       // seconds without the unit, as "6.0251234"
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

}  // namespace upload
