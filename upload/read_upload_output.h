#pragma once
// The upload job's second worker: turns the storage client's output (both of
// its streams) into traces and progress, and keeps what the job needs to tell
// the operator how the upload ended.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/read_stream.h"
#include "toolkit/widgets.h"
#include "upload/upload_stats.h"

namespace upload {

struct UploadOutput {
  // The client's closing summary (its counts, speed and elapsed lines); none
  // when it wrote none or a count in it is too large.
  std::optional<UploadStats> summary;
  // The text after " INFO " of the summary's counts line.
  std::string lastSummary;
  // The client's last error line: the text after " ERROR " of a log line, or
  // a "do3riz: " line of its error stream whole; empty when it wrote none.
  std::string lastError;
  // The client's notices of entries it passed over that carry a segment or
  // playlist name: files counted that it never sent.
  std::vector<std::string> skippedMedia;
};

// Reads the stream until it ends (or a read fails) and examines it line by
// line, a line ending at a line feed or at the carriage return that starts
// the client's next progress update, whatever the reads split. A progress
// update moves the bar as soon as its count is complete: the count divided by
// fileCount (the job folder's ".ts" and ".m3u8" files), never above 1.
// progressValue is this reader's own.
UploadOutput readUploadOutput(platform::ReadStream output, double fileCount,
                              std::shared_ptr<toolkit::ProgressBar> uploadProgress,
                              std::shared_ptr<double> progressValue);

}  // namespace upload
