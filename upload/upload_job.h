#pragma once
// The upload job: copies one job folder to the bucket folder named by the
// job UUID with the held storage client.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/widgets.h"
#include "toolkit/window.h"

namespace upload {

// Runs the whole job on the calling thread. Reports only through the
// progress bar, the reader's dialogs, trace and log lines and onDone (may be
// empty), which runs once the client has ended.
void upload(std::string localPath, std::string keyPath, std::shared_ptr<toolkit::ProgressBar> uploadProgress,
            std::shared_ptr<toolkit::Window> mainWindow, std::function<void()> onDone);

// The client's twelve arguments for copying localPath into the job's folder.
std::vector<std::string> copyArguments(const std::string& localPath, const std::string& keyPath);

// The command line as traced: the program and each argument after one blank,
// unquoted, with both keys masked.
std::string renderCommand(const std::string& toolPath, const std::vector<std::string>& args);

}  // namespace upload
