#include "slicing/segmenter_lines.h"

#include <re2/re2.h>

#include <string>
#include <string_view>

#include "platform/format.h"
#include "platform/log.h"

namespace slicing {

double parseFFmpegProgressOutput(std::string_view line) {
  // ffmpeg quotes the paths it names: "Opening '…' for writing", "Output #0,
  // hls, to '…':".
  static const RE2 quotedPath("'(.*)'");
  static const RE2 segmentFile(R"((\d+)\.ts)");
  std::string_view text = line;
  re2::StringPiece quoted;
  if (RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), quotedPath, &quoted)) {
    // Only the file's own name counts: its folder may hold digits before ".ts".
    std::string_view path(quoted.data(), quoted.size());
    text = path.substr(path.find_last_of("/\\") + 1);  // npos + 1 is 0
  }
  re2::StringPiece digits;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), segmentFile, &digits)) {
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
