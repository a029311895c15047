#include "slicing/total_duration.h"

#include <re2/re2.h>

#include <charconv>

#include "platform/line_scanner.h"
#include "platform/log.h"
#include "platform/process.h"
#include "slicing/tool_copy.h"

namespace slicing {
namespace {

double toNumber(const re2::StringPiece& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

double getTotalDuration(const std::string& inputPath) {
  ToolCopy tool = getFFmpegPath();
  if (!tool.error.empty()) {
    // As a probe that does not start: the segmenter runs on regardless.
    platform::logLine("Failed to start ffmpeg: " + tool.error);
    return 0;
  }

  // Given only an input, ffmpeg describes it and ends with an error status.
  platform::ChildProcess probe({tool.toolPath, "-i", inputPath});
  platform::PipeResult pipe = probe.pipeStderr();
  if (!pipe.error.empty()) platform::logFatal("Failed to get stderr pipe:" + pipe.error);
  std::string started = probe.start();
  if (!started.empty()) {
    platform::logLine("Failed to start ffmpeg: " + started);
    tool.removeToolDir();
    return 0;
  }

  const RE2 durationLine(R"(Duration: (\d{2}):(\d{2}):(\d{2}\.\d{2}))");
  platform::LineScanner scanner(std::move(pipe.readEnd));
  double duration = 0;
  while (scanner.scan()) {
    std::string_view line = scanner.text();
    re2::StringPiece hours, minutes, seconds;
    if (RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), durationLine, &hours,
                          &minutes, &seconds)) {
      duration = (toNumber(hours) * 3600 + toNumber(minutes) * 60) + toNumber(seconds);
      break;
    }
  }
  // ffmpeg must never wait on a full pipe.
  scanner.drain();
  probe.wait();  // its error status is expected
  tool.removeToolDir();
  return duration;
}

}  // namespace slicing
