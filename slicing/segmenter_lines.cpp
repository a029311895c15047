/*
 * Reads the segmenter's error-stream lines with RE2 patterns, each compiled once as a
 * function-local static. parseFFmpegProgressOutput picks out segment openings,
 * OutputStreamNotes::read records facts about the output streams, and checkFFmpegCompletion spots
 * the finished output's label.
 */
#include "slicing/segmenter_lines.h"

#include <re2/re2.h>

#include <string>
#include <string_view>

#include "platform/format.h"
#include "platform/log.h"

namespace slicing {
namespace {

re2::StringPiece piece(std::string_view text) { return {text.data(), text.size()}; }

}  // namespace

std::optional<OpenedSegment> parseFFmpegProgressOutput(std::string_view line,
                                                       std::string_view segmentPrefix) {
  // A running statistics report can stand glued in front, up to its bare CR.
  static const RE2 opening("Opening '(.*)' for writing$");
  static const RE2 segmentName(R"((\d{8,})\.ts)");
  re2::StringPiece quoted;
  // A partial match anchored only at the end lets text stand before "Opening".
  if (!RE2::PartialMatch(piece(line), opening, &quoted)) return std::nullopt;
  std::string_view path(quoted.data(), quoted.size());
  // Files outside the prefix, such as the input or other outputs, are not segments of the job.
  if (!path.starts_with(segmentPrefix)) return std::nullopt;
  std::string_view name = path.substr(segmentPrefix.size());
  re2::StringPiece digits;
  // The name must be exactly eight or more digits and ".ts": "00000012.ts" gives 12.
  if (!RE2::FullMatch(piece(name), segmentName, &digits)) return std::nullopt;
  platform::ParsedInt64 number = platform::parseInt64({digits.data(), digits.size()});
  if (!number.error.empty()) {
    platform::logLine("Error converting string to integer: " + number.error);
    return std::nullopt;
  }
  return OpenedSegment{std::string(name), number.value};
}

void OutputStreamNotes::read(std::string_view line) {
  static const RE2 privateData(
      R"(\] Stream (\d{1,9}), codec ([^,]+), is muxed as a private data stream)");
  // "  Stream #0:0: Video: mjpeg, none, … (attached pic)" under "Output #0, hls, to '…':".
  static const RE2 attachedPicture(R"(^\s+Stream #0:(\d{1,9})[^:]*: Video: .*\(attached pic\))");
  int index = 0;
  std::string codec;
  if (RE2::PartialMatch(piece(line), privateData, &index, &codec)) {
    // A later line for the same index replaces the earlier codec.
    privateDataCodecs_[index] = codec;
  } else if (line.starts_with("Output #0,")) {
    inOutputDescription_ = true;
  } else if (!line.starts_with(" ")) {
    inOutputDescription_ = false;
  } else if (inOutputDescription_ && RE2::PartialMatch(piece(line), attachedPicture, &index)) {
    attachedPictures_.insert(index);
  }
}

bool checkFFmpegCompletion(std::string_view line) {
  static const RE2 finishedOutput("out#0/hls");
  platform::logLine("line: " + std::string(line));
  bool matched = RE2::PartialMatch(piece(line), finishedOutput);
  platform::logLine(std::string("re ") + (matched ? "true" : "false"));
  return matched;
}

}  // namespace slicing
