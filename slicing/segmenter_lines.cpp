#include "slicing/segmenter_lines.h"

#include <re2/re2.h>

#include <string>

#include "platform/format.h"
#include "platform/log.h"

namespace slicing {

double parseFFmpegProgressOutput(std::string_view line) {
  static const RE2 segmentFile(R"((\d+)\.ts)");
  re2::StringPiece digits;
  if (!RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), segmentFile, &digits)) {
    return 0;
  }
  platform::ParsedInt64 number = platform::parseInt64({digits.data(), digits.size()});
  if (!number.error.empty()) {
    platform::logLine("Error converting string to integer: " + number.error);
    return 0;
  }
  return static_cast<double>(number.value);
}

bool checkFFmpegCompletion(std::string_view line) {
  static const RE2 finishedOutput("out#0/hls");
  platform::logLine("line: " + std::string(line));
  bool matched = RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), finishedOutput);
  platform::logLine(std::string("re ") + (matched ? "true" : "false"));
  return matched;
}

}  // namespace slicing
