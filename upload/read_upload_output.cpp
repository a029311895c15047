#include "upload/read_upload_output.h"

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/log.h"

namespace upload {
namespace {

constexpr std::size_t chunkSize = 4096;
// The longest part of one line kept while its end has not arrived.
constexpr std::size_t lineLimit = 4096;

void examineChunk(std::string_view chunk, double fileCount,
                  const std::shared_ptr<toolkit::ProgressBar>& uploadProgress, double& progressValue,
                  UploadOutput& output) {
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
  // Another file in the job folder may have arrived in the place of a
  // refused segment: the count alone does not tell that every file came.
  if (static_cast<double>(stats.Successed) == fileCount && stats.Failed == 0) {
    uploadProgress->setValue(1);
    output.arrived.push_back(stats);
    return;
  }
  // Summary lines, error lines and split-off pieces of an update carry no
  // count: the bar stays where it was.
  if (!total.error.empty()) return;
  progressValue = total.value / fileCount;
  platform::writeTrace("Progress: " + platform::formatNumber(progressValue));
  uploadProgress->setValue(progressValue);
}

// Keeps the text after the level of the client's error and summary lines.
void noteLine(std::string_view line, UploadOutput& output) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  constexpr std::string_view error = " ERROR ", info = " INFO ";
  if (auto at = line.find(error); at != std::string_view::npos) {
    output.lastError = line.substr(at + error.size());
  } else if (auto at = line.find(info); at != std::string_view::npos && line.find(" Successed") != line.npos) {
    output.lastSummary = line.substr(at + info.size());
  }
}

// Joins the pieces of lines that reads split; partial holds the start of the
// line whose end has not come yet.
void noteLines(std::string_view chunk, std::string& partial, UploadOutput& output) {
  for (auto end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
    partial.append(chunk.substr(0, std::min(end, lineLimit - std::min(lineLimit, partial.size()))));
    noteLine(partial, output);
    partial.clear();
    chunk.remove_prefix(end + 1);
  }
  partial.append(chunk.substr(0, lineLimit - std::min(lineLimit, partial.size())));
}

}  // namespace

UploadOutput readUploadOutput(platform::ReadStream output, double fileCount,
                              std::shared_ptr<toolkit::ProgressBar> uploadProgress,
                              std::shared_ptr<double> progressValue) {
  UploadOutput seen;
  std::string partial;
  char buffer[chunkSize];
  // Up to the end of the client's output, or a failed read.
  for (std::ptrdiff_t n; (n = output.readSome(buffer, sizeof buffer)) > 0;) {
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    examineChunk(chunk, fileCount, uploadProgress, *progressValue, seen);
    noteLines(chunk, partial, seen);
  }
  noteLine(partial, seen);
  return seen;
}

}  // namespace upload
