#pragma once
// The upload job: copies one job folder to the bucket folder named by the
// job UUID with the held storage client.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/widgets.h"
#include "toolkit/window.h"
#include "upload/read_upload_output.h"
#include "upload/upload_stats.h"

namespace upload {

// Runs the whole job on the calling thread. Reports only through the
// progress bar, its result or error dialog, trace and log lines and onDone
// (may be empty), which runs once the client has ended, on every path.
void upload(std::string localPath, std::string keyPath, std::shared_ptr<toolkit::ProgressBar> uploadProgress,
            std::shared_ptr<toolkit::Window> mainWindow, std::function<void()> onDone);

// The client's arguments for copying localPath into the job's folder; the
// keys go through its environment.
std::vector<std::string> copyArguments(const std::string& localPath, const std::string& keyPath);

// The command line as traced: the program and each argument after one blank,
// unquoted.
std::string renderCommand(const std::string& toolPath, const std::vector<std::string>& args);

struct UploadVerdict {
  std::optional<UploadStats> result;  // what the result dialog shows when the upload succeeded
  std::string failure;                // why it did not, for the error dialog; empty on success
};

// An upload succeeded when the client ended with status 0 (waitError empty),
// its summary counted no failure and at least fileCount successes (the files
// beside the package arrive and count too), and it passed over none of the
// counted files. With status 0 the client has sent every file it listed, and
// it names each entry that it did not list, so every counted segment and
// playlist arrived. Otherwise the client's last error line tells why, else
// a counted file it passed over, else how it ended, else its summary.
UploadVerdict judgeUpload(const UploadOutput& output, double fileCount, const std::string& waitError);

}  // namespace upload
