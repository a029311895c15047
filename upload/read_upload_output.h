#pragma once
// The upload job's second worker: turns the storage client's standard output
// into traces and progress, and keeps what the job needs to tell the
// operator how the upload ended.
#include <memory>
#include <string>
#include <vector>

#include "platform/read_stream.h"
#include "toolkit/widgets.h"
#include "upload/upload_stats.h"

namespace upload {

struct UploadOutput {
  // The records of the chunks whose summary counted every file as uploaded
  // and none as failed, in order.
  std::vector<UploadStats> arrived;
  // The text after " ERROR " of the client's last error line, and after
  // " INFO " of its last summary line; empty when it wrote none.
  std::string lastError;
  std::string lastSummary;
};

// Reads the stream in chunks of up to 4096 bytes until it ends (or a read
// fails), examining each chunk by itself for progress and statistics; whole
// lines, also those a read split, for the error and summary lines.
// fileCount is the job folder's number of ".ts" and ".m3u8" files;
// progressValue is this reader's own.
UploadOutput readUploadOutput(platform::ReadStream output, double fileCount,
                              std::shared_ptr<toolkit::ProgressBar> uploadProgress,
                              std::shared_ptr<double> progressValue);

}  // namespace upload
