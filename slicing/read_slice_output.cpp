#include "slicing/read_slice_output.h"

#include <algorithm>
#include <optional>

#include "platform/format.h"
#include "platform/log.h"
#include "slicing/check_package.h"
#include "slicing/check_segment.h"
#include "slicing/format_duration.h"
#include "slicing/segmenter_lines.h"
#include "slicing/slice_failure.h"
#include "slicing/slice_video.h"
#include "toolkit/dialogs.h"

namespace slicing {
namespace {

// The part of ffmpeg's last line an operator can read: its running
// statistics end in a bare CR, so the text after the last CR, without the
// blanks that pad it.
std::string readablePart(std::string_view line) {
  while (!line.empty()) {
    auto cr = line.rfind('\r');
    std::string_view piece = cr == std::string_view::npos ? line : line.substr(cr + 1);
    auto last = piece.find_last_not_of(" \t");
    if (last != std::string_view::npos) return std::string(piece.substr(0, last + 1));
    if (cr == std::string_view::npos) break;
    line = line.substr(0, cr);
  }
  return "";
}

// Checks each segment once the segmenter has closed it, that is when it
// opens the next one, so that the reading goes on beside the segmenter and
// only the last segment is left for the end.
class SegmentChecks {
 public:
  explicit SegmentChecks(std::string jobDir) : jobDir_(std::move(jobDir)) {}

  // A fault found now, in the segment closed before this one.
  std::string noteOpened(const std::string& name) {
    bool before = !fault_.empty();
    checkOpen();
    open_ = name;
    return before ? "" : fault_;
  }
  void readStreamNotes(std::string_view line) { notes_.read(line); }
  const std::string& fault() const { return fault_; }
  // The last segment, then the playlist; the first fault found.
  std::string finish() {
    checkOpen();
    if (fault_.empty()) fault_ = checkPackage(jobDir_);
    return fault_;
  }

 private:
  void checkOpen() {
    if (!open_ || !fault_.empty()) return;
    fault_ = checkSegment(jobDir_, *open_);
    // Every segment carries the same streams: the first tells for all.
    if (fault_.empty() && !streamsChecked_) {
      streamsChecked_ = true;
      fault_ = checkSegmentStreams(jobDir_, *open_, notes_);
    }
    open_.reset();
  }

  std::string jobDir_;
  std::optional<std::string> open_;
  OutputStreamNotes notes_;
  bool streamsChecked_ = false;
  std::string fault_;
};

std::string elapsedSince(std::chrono::steady_clock::time_point startTime) {
  auto elapsed = std::chrono::steady_clock::now() - startTime;
  return formatDuration(std::chrono::nanoseconds(elapsed).count());
}

}  // namespace

void readSliceOutput(platform::LineScanner scanner, double segmentEstimate,
                     std::shared_ptr<toolkit::ProgressBar> sliceProgress,
                     std::chrono::steady_clock::time_point startTime, std::string jobDir,
                     std::shared_ptr<toolkit::Window> mainWindow,
                     std::shared_ptr<toolkit::Button> uploadButton,
                     std::function<void()> removeToolDir, platform::ChildProcess segmenter,
                     std::function<void()> onDone) {
  const std::string segmentPrefix = segmentPathPrefix(jobDir);
  SegmentChecks checks(jobDir);
  bool completed = false;
  std::string elapsedText;
  while (scanner.scan()) {
    std::string_view line = scanner.text();
    platform::logLine("FFmpeg输出: " + std::string(line));
    if (std::optional<OpenedSegment> opened = parseFFmpegProgressOutput(line, segmentPrefix)) {
      std::string fault = checks.noteOpened(opened->name);
      if (!fault.empty()) platform::logLine("切片不完整: " + fault);
      // Without an estimate (no duration, or 100 hours and more) the bar
      // waits for the end; a low one fills it no further than full.
      if (opened->number > 0 && segmentEstimate > 0) {
        double p = std::min(static_cast<double>(opened->number) / segmentEstimate, 1.0);
        platform::logLine(platform::formatNumber(p));
        sliceProgress->setValue(p);
      }
    }
    checks.readStreamNotes(line);
    if (checkFFmpegCompletion(line)) {
      completed = true;
      elapsedText = elapsedSince(startTime);
      sliceProgress->setValue(1.0);
      break;
    }
  }

  // The segmenter only ends once everything it writes has been read.
  scanner.drain();
  std::string waitError = segmenter.wait();

  // An error line can carry the output's label too, so success is told only
  // for a segmenter that ended well, and only for a package that plays: on a
  // full disk the segmenter still ends well, and its label may be missing.
  bool faultLogged = !checks.fault().empty();
  std::string packageError = waitError.empty() ? checks.finish() : "";
  bool sound = waitError.empty() && packageError.empty();
  if (sound) {
    if (!completed) elapsedText = elapsedSince(startTime);
    sliceProgress->setValue(1.0);
    toolkit::showInformation("完成",
                             "✅ 视频切片完成！可以将切片直接上传云存储。\n总用时: " +
                                 elapsedText + "\n存储位置：" + jobDir,
                             mainWindow);
    platform::logLine("视频切片完成");
    uploadButton->enable();
  }

  removeToolDir();

  if (!waitError.empty()) {
    // A bad input or an unwritable folder is the operator's to fix, not a
    // reason to end the program.
    platform::logLine("cmd.Wait()失败: " + waitError + "\n");
    reportSliceFailure(readablePart(scanner.lastLine()), jobDir, *sliceProgress, mainWindow);
  } else {
    if (!completed) platform::logLine("❌ 视频切片可能未正确完成");
    if (!packageError.empty()) {
      if (!faultLogged) platform::logLine("切片不完整: " + packageError);
      reportSliceFailure(packageError, jobDir, *sliceProgress, mainWindow);
    }
  }
  onDone();
}

}  // namespace slicing
