#include "upload/read_upload_output.h"

#include <string_view>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/log.h"
#include "upload/upload_result.h"
#include "upload/upload_stats.h"

namespace upload {
namespace {

constexpr std::size_t chunkSize = 4096;

void examineChunk(std::string_view chunk, double fileCount,
                  const std::shared_ptr<toolkit::ProgressBar>& uploadProgress, const std::string& keyPath,
                  const std::shared_ptr<toolkit::Window>& mainWindow, double& progressValue) {
  TotalValue total = extractTotalValue(chunk);
  // The chunk and the verdict on its count in one write: the client's
  // updates end without a line feed, so the verdict continues their line.
  std::string trace = "STDOUT:";
  trace.append(chunk);
  trace += total.error.empty() ? "Total: " + platform::formatNumber(total.value) : "Error: " + total.error;
  platform::writeTrace(trace);

  UploadStatsResult parsed = parseUploadStats(chunk);
  if (!parsed.error.empty()) {
    platform::writeTrace("Error parsing upload stats: " + parsed.error);
    return;
  }
  const UploadStats& stats = *parsed.stats;
  platform::writeTrace("Uploaded: " + std::to_string(stats.Successed) + ", Failed: " +
                       std::to_string(stats.Failed) + ", Total Size: " + stats.TotalSize +
                       ", Speed: " + stats.AverageSpeed);

  // An empty job folder has nothing to arrive and nothing to divide by.
  if (fileCount == 0) return;
  if (static_cast<double>(stats.Successed) == fileCount) {
    uploadProgress->setValue(1);
    showUploadResult(keyPath, mainWindow, stats);
    platform::writeTrace("Upload completed!");
    return;
  }
  // Summary lines, error lines and split-off pieces of an update carry no
  // count: the bar stays where it was.
  if (!total.error.empty()) return;
  progressValue = total.value / fileCount;
  platform::writeTrace("Progress: " + platform::formatNumber(progressValue));
  uploadProgress->setValue(progressValue);
}

}  // namespace

void readUploadOutput(platform::ReadStream output, double fileCount,
                      std::shared_ptr<toolkit::ProgressBar> uploadProgress, std::string keyPath,
                      std::shared_ptr<toolkit::Window> mainWindow, std::shared_ptr<double> progressValue) {
  char buffer[chunkSize];
  // Up to the end of the client's output, or a failed read.
  for (std::ptrdiff_t n; (n = output.readSome(buffer, sizeof buffer)) > 0;) {
    examineChunk({buffer, static_cast<std::size_t>(n)}, fileCount, uploadProgress, keyPath, mainWindow,
                 *progressValue);
  }
}

}  // namespace upload
