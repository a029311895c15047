#include "upload/upload_job.h"

#include <thread>

#include "platform/log.h"
#include "platform/process.h"
#include "slicing/tool_copy.h"
#include "toolkit/dialogs.h"
#include "upload/count_media_files.h"
#include "upload/deployment.h"
#include "upload/read_upload_output.h"

namespace upload {
namespace {

// Keeps the last four characters of a long key, enough to tell keys apart.
std::string maskKey(const std::string& key) {
  return key.size() > 8 ? "****" + key.substr(key.size() - 4) : "****";
}

}  // namespace

std::vector<std::string> copyArguments(const std::string& localPath, const std::string& keyPath) {
  return {"cp",          localPath,   remotePrefix + keyPath, "-r",
          "--parallel",  parallelTransfers,
          "--accesskey", accessKey(),
          "--secretkey", secretKey(),
          "--endpoint",  endpointHost()};
}

std::string renderCommand(const std::string& toolPath, const std::vector<std::string>& args) {
  std::string line = toolPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool isKey = i > 0 && (args[i - 1] == "--accesskey" || args[i - 1] == "--secretkey");
    line += " " + (isKey ? maskKey(args[i]) : args[i]);
  }
  return line;
}

void upload(std::string localPath, std::string keyPath, std::shared_ptr<toolkit::ProgressBar> uploadProgress,
            std::shared_ptr<toolkit::Window> mainWindow, std::function<void()> onDone) {
  platform::writeTrace("上传到Ucloud");
  uploadProgress->setValue(0);
  platform::writeTrace("localPath: " + localPath);
  platform::writeTrace("keyPath: " + keyPath);

  MediaCountResult counted = countMediaFiles(localPath);
  if (!counted.error.empty()) {
    // A job folder removed since the slicing is the operator's to notice, not
    // a reason to end the program.
    platform::logLine("Error counting media files: " + counted.error);
    toolkit::showError("读取切片目录出错！\n" + counted.error, mainWindow);
    if (onDone) onDone();
    return;
  }
  const MediaCounts& counts = counted.counts;
  double fileCount = static_cast<double>(counts.segments + counts.playlists);
  platform::writeTrace("Total .ts files: " + std::to_string(counts.segments));
  platform::writeTrace("Total .m3u8 files: " + std::to_string(counts.playlists));
  platform::writeTrace("Total files: " + std::to_string(counts.segments + counts.playlists));

  slicing::ToolCopy tool = slicing::getDo3rizPath();
  if (!tool.error.empty()) platform::logFatal(tool.error);

  std::vector<std::string> args = copyArguments(localPath, keyPath);
  platform::writeTrace(renderCommand(tool.toolPath, args));
  args.insert(args.begin(), tool.toolPath);
  platform::ChildProcess client(std::move(args));
  platform::PipeResult pipe = client.pipeStdout();
  if (!pipe.error.empty()) platform::logFatal("Error creating stdout pipe:" + pipe.error);
  std::string started = client.start();
  if (!started.empty()) platform::logFatal("Failed to start command: " + started);

  // All of the client's output, its summary included, passes the reader
  // before the client is waited for.
  auto progressValue = std::make_shared<double>(0);
  std::thread reader(readUploadOutput, std::move(pipe.readEnd), fileCount, uploadProgress, keyPath, mainWindow,
                     progressValue);
  reader.join();

  std::string waitError = client.wait();
  if (!waitError.empty()) platform::logLine("Command finished with error: " + waitError);

  if (onDone) onDone();
  tool.removeToolDir();
}

}  // namespace upload
