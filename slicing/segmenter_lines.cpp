#include "slicing/segmenter_lines.h"

#include <re2/re2.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/log.h"

namespace slicing {

double parseFFmpegProgressOutput(std::string_view line) {
  static const RE2 segmentFile(R"((\d+)\.ts)");
  re2::StringPiece digits;
  if (!RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), segmentFile, &digits)) {
    return 0;
  }
  std::int64_t number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    platform::logLine("Error converting string to integer: parsing \"" +
                      std::string(digits.data(), digits.size()) + "\": value out of range");
    return 0;
  }
  return static_cast<double>(number);
}

bool checkFFmpegCompletion(std::string_view line) {
  static const RE2 finishedOutput("out#0/hls");
  platform::logLine("line: " + std::string(line));
  bool matched = RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), finishedOutput);
  platform::logLine(std::string("re ") + (matched ? "true" : "false"));
  return matched;
}

}  // namespace slicing
