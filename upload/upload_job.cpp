/*
 * Runs one upload job from start to finish. It counts the job folder's media files, checks the
 * settings and the client tool, then starts the client with its credentials in the environment.
 * The client's output goes to the reader, the client is waited for, and the verdict becomes a
 * result dialog or a failure message. Every early return calls onDone. The finished path calls it
 * before removing the tool folder.
 */
#include "upload/upload_job.h"

#include "platform/log.h"
#include "platform/process.h"
#include "slicing/tool_copy.h"
#include "toolkit/dialogs.h"
#include "upload/count_media_files.h"
#include "upload/deployment.h"
#include "upload/read_upload_output.h"
#include "upload/upload_result.h"

namespace upload {
namespace {

std::string joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  // The separator goes only between items: {"A","B"} with ", " gives "A, B", and an empty list
  // gives "".
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

void showFailure(const std::string& why, const std::shared_ptr<toolkit::Window>& mainWindow) {
  platform::logLine("上传失败: " + why);
  toolkit::showError("❌ 上传失败\n" + why, mainWindow);
}

}  // namespace

std::vector<std::string> copyArguments(const std::string& localPath, const std::string& keyPath) {
  // The destination is remotePrefix followed directly by keyPath, with no separator added. The
  // endpoint is read again from the environment on each call.
  return {"cp", localPath, remotePrefix + keyPath, "-r", "--parallel", parallelTransfers, "--endpoint", endpointHost()};
}

// Used only for the trace. The arguments are joined by single spaces without quoting, and the
// credentials are not among them.
std::string renderCommand(const std::string& toolPath, const std::vector<std::string>& args) {
  std::string line = toolPath;
  for (const std::string& arg : args) line += " " + arg;
  return line;
}

UploadVerdict judgeUpload(const UploadOutput& output, double fileCount, const std::string& waitError) {
  const std::optional<UploadStats>& summary = output.summary;
  // With fileCount 12, a summary of 14 successes passes, since the client also counts files beside
  // the package. A summary of 11 fails. A zero count always fails.
  bool arrived = waitError.empty() && summary && summary->Failed == 0 && fileCount > 0 &&
                 static_cast<double>(summary->Successed) >= fileCount && output.skippedMedia.empty();
  if (arrived) return {summary, ""};
  // Failure reasons are tried in order: the client's last error, then its last skipped-media
  // notice, then the wait error, then the counts line. "exit status 0" is left for a clean exit
  // with no counts line.
  if (!output.lastError.empty()) return {std::nullopt, output.lastError};
  if (!output.skippedMedia.empty()) return {std::nullopt, output.skippedMedia.back()};
  if (!waitError.empty()) return {std::nullopt, waitError};
  return {std::nullopt, output.lastSummary.empty() ? "exit status 0" : output.lastSummary};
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
  // Kept as a double because the reader divides the client's progress count by it.
  double fileCount = static_cast<double>(counts.segments + counts.playlists);
  platform::writeTrace("Total .ts files: " + std::to_string(counts.segments));
  platform::writeTrace("Total .m3u8 files: " + std::to_string(counts.playlists));
  platform::writeTrace("Total files: " + std::to_string(counts.segments + counts.playlists));

  // The key checks come after counting, so a missing folder is reported first.
  std::vector<std::string> missing = missingKeySettings();
  if (!missing.empty()) {
    showFailure("未设置 " + joined(missing, ", "), mainWindow);
    if (onDone) onDone();
    return;
  }
  // Named, never shown: the value is a secret, or the start of one.
  std::vector<std::string> controlled = settingsWithControls();
  if (!controlled.empty()) {
    showFailure("设置含有控制字符: " + joined(controlled, ", "), mainWindow);
    if (onDone) onDone();
    return;
  }

  slicing::ToolCopy tool = slicing::getDo3rizPath();
  if (!tool.error.empty()) {
    showFailure(tool.error, mainWindow);
    if (onDone) onDone();
    return;
  }

  std::vector<std::string> args = copyArguments(localPath, keyPath);
  platform::writeTrace(renderCommand(tool.toolPath, args));
  // The tool path becomes the first argument only after rendering, because renderCommand writes it
  // itself.
  args.insert(args.begin(), tool.toolPath);
  platform::ChildProcess client(std::move(args));
  client.setEnv(clientAccessKeyVariable, accessKey());
  client.setEnv(clientSecretKeyVariable, secretKey());
  // Its usage and settings errors go to its error stream: read both, so that
  // the operator learns of them too.
  platform::PipeResult pipe = client.pipeOutput();
  if (!pipe.error.empty()) platform::logFatal("Error creating stdout pipe:" + pipe.error);
  std::string started = client.start();
  if (!started.empty()) platform::logFatal("Failed to start command: " + started);

  // All of the client's output, its summary included, passes the reader
  // before the client is waited for.
  UploadOutput output = readUploadOutput(std::move(pipe.readEnd), fileCount, uploadProgress,
                                         std::make_shared<double>(0));

  std::string waitError = client.wait();
  if (!waitError.empty()) platform::logLine("Command finished with error: " + waitError);

  // Only a client that ended well vouches for its summary.
  UploadVerdict verdict = judgeUpload(output, fileCount, waitError);
  if (verdict.result) {
    // The bar is set to full on success, since the reader's last value may have stopped short of
    // 1.
    uploadProgress->setValue(1);
    showUploadResult(keyPath, mainWindow, *verdict.result);
    platform::writeTrace("Upload completed!");
  } else {
    showFailure(verdict.failure, mainWindow);
  }

  // onDone runs before the copied tool folder is removed.
  if (onDone) onDone();
  tool.removeToolDir();
}

}  // namespace upload
