#include "slicing/slice_video.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/format.h"
#include "platform/line_scanner.h"
#include "platform/log.h"
#include "platform/process.h"
#include "slicing/read_slice_output.h"
#include "slicing/tool_copy.h"
#include "slicing/total_duration.h"

namespace slicing {

double estimateSegments(double duration) { return std::ceil(duration / 5); }

void sliceVideo(std::string inputPath, std::string jobDir,
                std::shared_ptr<toolkit::ProgressBar> sliceProgress, std::function<void()> onDone,
                std::shared_ptr<toolkit::Button> uploadButton,
                std::shared_ptr<toolkit::Window> mainWindow) {
  ToolCopy tool = getFFmpegPath();
  if (!tool.error.empty()) platform::logFatal(tool.error);

  auto startTime = std::chrono::steady_clock::now();
  platform::logLine("开始切割视频");

  platform::ChildProcess segmenter({tool.toolPath, "-i", inputPath, "-c", "copy", "-start_number",
                                    "0", "-hls_time", "5", "-hls_list_size", "0", "-f", "hls",
                                    "-hls_segment_filename", jobDir + "/%08d.ts",
                                    jobDir + "/playlist.m3u8"});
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
