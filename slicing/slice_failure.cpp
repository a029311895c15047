#include "slicing/slice_failure.h"

#include <filesystem>

#include "platform/utf8_path.h"
#include "toolkit/dialogs.h"

namespace slicing {
namespace {

// Gives the operator's folder back as it was when the segmenter wrote
// nothing; a folder with anything in it stays as it is.
void removeDirIfEmpty(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path path = platform::pathFromUtf8(dir);
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
    std::filesystem::remove(path, ec);  // refuses a folder that is not empty
  }
}

}  // namespace

void reportSliceFailure(const std::string& reason, const std::string& jobDir,
                        toolkit::ProgressBar& sliceProgress,
                        const std::shared_ptr<toolkit::Window>& mainWindow) {
  sliceProgress.setValue(0);
  removeDirIfEmpty(jobDir);
  toolkit::showError("❌ 视频切片失败" + (reason.empty() ? "" : "\n" + reason), mainWindow);
}

}  // namespace slicing
