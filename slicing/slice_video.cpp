#include "slicing/slice_video.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/format.h"
#include "platform/utf8_path.h"
#include "platform/line_scanner.h"
#include "platform/log.h"
#include "platform/process.h"
#include "slicing/read_slice_output.h"
#include "slicing/slice_failure.h"
#include "slicing/tool_copy.h"
#include "slicing/total_duration.h"

namespace slicing {

double estimateSegments(double duration) { return std::ceil(duration / 5); }

std::string segmentPathPrefix(const std::string& jobDir) {
  // A folder the muxer would expand becomes the segmenter's working folder,
  // and the output names are given relative to it.
  return holdsMuxerPattern(jobDir) ? "" : jobDir + "/";
}

bool holdsMuxerPattern(std::string_view dir) {
  // "%v" names the variant stream, in any case and even after another '%'.
  for (std::size_t at = 0; at + 1 < dir.size(); ++at) {
    if (dir[at] == '%' && (dir[at + 1] == 'v' || dir[at + 1] == 'V')) return true;
  }
  // '%', digits and 'd' take the segment number; "%%" is two plain characters.
  for (std::size_t at = 0; at < dir.size(); ++at) {
    if (dir[at] != '%') continue;
    if (at + 1 < dir.size() && dir[at + 1] == '%') {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < dir.size() && dir[end] >= '0' && dir[end] <= '9') ++end;
    if (end < dir.size() && dir[end] == 'd') return true;
  }
  return false;
}

void sliceVideo(std::string inputPath, std::string jobDir,
                std::shared_ptr<toolkit::ProgressBar> sliceProgress, std::function<void()> onDone,
                std::shared_ptr<toolkit::Button> uploadButton,
                std::shared_ptr<toolkit::Window> mainWindow) {
  // The bar may still show the previous job's end.
  sliceProgress->setValue(0);
  ToolCopy tool = getFFmpegPath();
  if (!tool.error.empty()) {
    // A full or unwritable temporary folder is the operator's to fix.
    platform::logLine(tool.error);
    reportSliceFailure(tool.error, jobDir, *sliceProgress, mainWindow);
    onDone();
    return;
  }

  auto startTime = std::chrono::steady_clock::now();
  platform::logLine("开始切割视频");

  bool inJobDir = holdsMuxerPattern(jobDir);
  std::string outputPrefix = segmentPathPrefix(jobDir);
  std::string segmenterInput = inputPath;
  if (inJobDir) {  // a relative input path must still name the same file
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(platform::pathFromUtf8(inputPath), ec);
    if (!ec) segmenterInput = platform::utf8FromPath(absolute);
  }
  platform::ChildProcess segmenter({tool.toolPath, "-i", segmenterInput, "-c", "copy",
                                    "-start_number", "0", "-hls_time", "5", "-hls_list_size", "0",
                                    "-f", "hls", "-hls_segment_filename", outputPrefix + "%08d.ts",
                                    outputPrefix + "playlist.m3u8"});
  if (inJobDir) segmenter.setWorkingDir(jobDir);
  platform::PipeResult pipe = segmenter.pipeStderr();
  if (!pipe.error.empty()) platform::logFatal("创建stderr管道失败:" + pipe.error);
  std::string started = segmenter.start();
  if (!started.empty()) platform::logFatal("cmd.Start()失败: " + started + "\n");
  platform::LineScanner scanner(std::move(pipe.readEnd));

  // The segmenter runs on meanwhile and waits on its full pipe if need be.
  double duration = getTotalDuration(inputPath);
  // Six decimals like printf's %f, whatever the locale.
  char fixed[400];
  auto printed = std::to_chars(fixed, fixed + sizeof fixed, duration, std::chars_format::fixed, 6);
  platform::logLine("视频总时长" + std::string(fixed, printed.ptr) + "\n");

  double segmentEstimate = estimateSegments(duration);
  platform::logLine(platform::formatNumber(segmentEstimate));

  std::thread(readSliceOutput, std::move(scanner), segmentEstimate, std::move(sliceProgress),
              startTime, std::move(jobDir), std::move(mainWindow), std::move(uploadButton),
              std::move(tool.removeToolDir), std::move(segmenter), std::move(onDone))
      .detach();
}

}  // namespace slicing
