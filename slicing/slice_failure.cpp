#include "slicing/slice_failure.h"

#include "platform/files.h"
#include "toolkit/dialogs.h"

namespace slicing {
namespace {

// Gives the operator's folder back as it was when the segmenter wrote
// nothing; a folder with anything in it stays as it is.
void removeDirIfEmpty(const std::string& dir) {
  if (platform::examinePath(dir, false).kind == platform::PathKind::folder) platform::removeEmptyDir(dir);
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
