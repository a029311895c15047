#pragma once
// The upload job's second worker: turns the storage client's standard output
// into traces, progress and, once every file has arrived, the result dialog.
#include <memory>
#include <string>

#include "platform/read_stream.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

namespace upload {

// Reads the stream in chunks of up to 4096 bytes until it ends (or a read
// fails), examining each chunk by itself. fileCount is the job folder's
// number of ".ts" and ".m3u8" files; progressValue is this reader's own.
void readUploadOutput(platform::ReadStream output, double fileCount,
                      std::shared_ptr<toolkit::ProgressBar> uploadProgress, std::string keyPath,
                      std::shared_ptr<toolkit::Window> mainWindow, std::shared_ptr<double> progressValue);

}  // namespace upload
