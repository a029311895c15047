#include "upload/read_upload_output.h"

#include <algorithm>
#include <string_view>

#include "platform/format.h"
#include "platform/log.h"
#include "upload/count_media_files.h"

namespace upload {
namespace {

constexpr std::size_t chunkSize = 4096;
// The longest part of one line kept; the rest of a longer line is dropped.
constexpr std::size_t lineLimit = 4096;
// The counts line and the speed and elapsed lines after it.
constexpr int summaryLineCount = 3;

struct LineReader {
  double fileCount;
  const std::shared_ptr<toolkit::ProgressBar>& uploadProgress;
  double& progressValue;
  UploadOutput seen;
  std::string line;          // the line whose end has not come yet
  bool lineCounted = false;  // its progress count has been taken already
  std::string summaryText;   // the summary's lines so far, joined by line feeds
  int summaryLines = 0;
};

// Whether the text holds a progress count that no later byte can lengthen:
// one that ends its line, or one that something other than a digit follows.
bool holdsWholeCount(std::string_view text, bool lineEnded) {
  constexpr std::string_view label = "Total:";
  for (auto at = text.find(label); at != std::string_view::npos; at = text.find(label, at + 1)) {
    std::size_t digits = at + label.size();
    std::size_t end = text.find_first_not_of("0123456789", digits);
    if (end == digits) continue;
    return lineEnded || end != std::string_view::npos;
  }
  return false;
}

void takeCount(LineReader& r, std::string_view text) {
  TotalValue total = extractTotalValue(text);
  if (!total.error.empty()) {
    platform::writeTrace("Error: " + total.error);
    return;
  }
  platform::writeTrace("Total: " + platform::formatNumber(total.value));
  // An empty job folder has nothing to divide by.
  if (r.fileCount == 0) return;
  // The client counts the files beside the package too: the bar stops at
  // full.
  r.progressValue = std::min(total.value / r.fileCount, 1.0);
  platform::writeTrace("Progress: " + platform::formatNumber(r.progressValue));
  r.uploadProgress->setValue(r.progressValue);
}

// "skipped PATH: WHY", where PATH ends in a segment's or playlist's
// extension.
bool namesMediaFile(std::string_view skipped) {
  std::string_view path = skipped.substr(0, skipped.rfind(": "));
  return isMediaName(path.substr(path.find_last_of("/\\") + 1));
}

void examineLine(LineReader& r, std::string_view line) {
  if (!r.lineCounted && holdsWholeCount(line, true)) takeCount(r, line);
  constexpr std::string_view usage = "do3riz: ", error = " ERROR ", notice = " NOTICE ", info = " INFO ";
  if (line.starts_with(usage)) {
    r.seen.lastError = line;
  } else if (auto at = line.find(error); at != std::string_view::npos) {
    r.seen.lastError = line.substr(at + error.size());
  } else if (auto at = line.find(notice); at != std::string_view::npos) {
    std::string_view text = line.substr(at + notice.size());
    if (text.starts_with("skipped ") && namesMediaFile(text)) r.seen.skippedMedia.emplace_back(text);
  } else if (auto at = line.find(info); at != std::string_view::npos) {
    std::string_view text = line.substr(at + info.size());
    if (text.find(" Successed") != std::string_view::npos) {
      r.seen.lastSummary = text;
      r.summaryText = text;
      r.summaryLines = 1;
    } else if (r.summaryLines > 0 && r.summaryLines < summaryLineCount) {
      r.summaryText.append("\n").append(text);
      ++r.summaryLines;
    }
  }
}

void endLine(LineReader& r) {
  if (!r.line.empty()) examineLine(r, r.line);
  r.line.clear();
  r.lineCounted = false;
}

// A line ends at a line feed, and a progress update at the carriage return
// that starts the next one.
void examineChunk(LineReader& r, std::string_view chunk) {
  platform::writeTrace("STDOUT:" + std::string(chunk));
  for (auto end = chunk.find_first_of("\r\n"); end != std::string_view::npos; end = chunk.find_first_of("\r\n")) {
    r.line.append(chunk.substr(0, std::min(end, lineLimit - std::min(lineLimit, r.line.size()))));
    endLine(r);
    chunk.remove_prefix(end + 1);
  }
  r.line.append(chunk.substr(0, lineLimit - std::min(lineLimit, r.line.size())));
  // The update being written moves the bar as soon as its count is whole,
  // not a second later when the next one starts.
  if (!r.lineCounted && holdsWholeCount(r.line, false)) {
    takeCount(r, r.line);
    r.lineCounted = true;
  }
}

void finishSummary(LineReader& r) {
  if (r.summaryLines == 0) return;
  UploadStatsResult parsed = parseUploadStats(r.summaryText);
  if (!parsed.error.empty()) {
    platform::writeTrace("Error parsing upload stats: " + parsed.error);
    return;
  }
  const UploadStats& stats = *parsed.stats;
  platform::writeTrace("Uploaded: " + std::to_string(stats.Successed) + ", Failed: " +
                       std::to_string(stats.Failed) + ", Total Size: " + stats.TotalSize +
                       ", Speed: " + stats.AverageSpeed);
  r.seen.summary = stats;
}

}  // namespace

UploadOutput readUploadOutput(platform::ReadStream output, double fileCount,
                              std::shared_ptr<toolkit::ProgressBar> uploadProgress,
                              std::shared_ptr<double> progressValue) {
  LineReader r{fileCount, uploadProgress, *progressValue, {}, {}, false, {}, 0};
  char buffer[chunkSize];
  // Up to the end of the client's output, or a failed read.
  for (std::ptrdiff_t n; (n = output.readSome(buffer, sizeof buffer)) > 0;) {
    examineChunk(r, std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  endLine(r);
  finishSummary(r);
  return std::move(r.seen);
}

}  // namespace upload
