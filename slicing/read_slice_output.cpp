#include "slicing/read_slice_output.h"

#include <filesystem>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/utf8_path.h"
#include "slicing/check_package.h"
#include "slicing/format_duration.h"
#include "slicing/segmenter_lines.h"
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

// Gives the operator's folder back as it was when the segmenter wrote
// nothing; a folder with anything in it stays as it is.
void removeDirIfEmpty(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path path = platform::pathFromUtf8(dir);
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
    std::filesystem::remove(path, ec);  // refuses a folder that is not empty
  }
}

}  // namespace

void readSliceOutput(platform::LineScanner scanner, double segmentEstimate,
                     std::shared_ptr<toolkit::ProgressBar> sliceProgress,
                     std::chrono::steady_clock::time_point startTime, std::string jobDir,
                     std::shared_ptr<toolkit::Window> mainWindow,
                     std::shared_ptr<toolkit::Button> uploadButton,
                     std::function<void()> removeToolDir, platform::ChildProcess segmenter,
                     std::function<void()> onDone) {
  bool completed = false;
  std::string elapsedText;
  while (scanner.scan()) {
    std::string_view line = scanner.text();
    platform::logLine("FFmpeg输出: " + std::string(line));
    double n = parseFFmpegProgressOutput(line);
    if (n > 0) {
      double p = n / segmentEstimate;
      platform::logLine(platform::formatNumber(p));
      sliceProgress->setValue(p);
    }
    if (checkFFmpegCompletion(line)) {
      completed = true;
      auto elapsed = std::chrono::steady_clock::now() - startTime;
      elapsedText = formatDuration(std::chrono::nanoseconds(elapsed).count());
      sliceProgress->setValue(1.0);
      break;
    }
  }

  // The segmenter only ends once everything it writes has been read.
  scanner.drain();
  std::string waitError = segmenter.wait();

  // An error line can carry the output's label too, so success is told only
  // for a segmenter that ended well, and only for a package that plays: on a
  // full disk the segmenter still ends well.
  std::string packageError = completed && waitError.empty() ? checkPackage(jobDir) : "";
  if (completed && waitError.empty() && packageError.empty()) {
    toolkit::showInformation("完成",
                             "✅ 视频切片完成！可以将切片直接上传云存储。\n总用时: " +
                                 elapsedText + "\n存储位置：" + jobDir,
                             mainWindow);
    platform::logLine("视频切片完成");
    uploadButton->enable();
  }

  removeToolDir();

  if (!waitError.empty() || !packageError.empty()) {
    std::string reason = packageError;
    if (!waitError.empty()) {
      // A bad input or an unwritable folder is the operator's to fix, not a
      // reason to end the program.
      platform::logLine("cmd.Wait()失败: " + waitError + "\n");
      reason = readablePart(scanner.lastLine());
    } else {
      platform::logLine("切片不完整: " + packageError);
    }
    sliceProgress->setValue(0);
    removeDirIfEmpty(jobDir);
    toolkit::showError("❌ 视频切片失败" + (reason.empty() ? "" : "\n" + reason), mainWindow);
  } else if (!completed) {
    platform::logLine("❌ 视频切片可能未正确完成");
  }
  onDone();
}

}  // namespace slicing
