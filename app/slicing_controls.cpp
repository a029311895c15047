#include "app/slicing_controls.h"

#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/uuid.h"
#include "slicing/slice_video.h"
#include "toolkit/dialogs.h"

void onSliceTapped(const SliceControls& c) {
  platform::writeTrace(c.fileLabel->text());
  platform::writeTrace(c.dirLabel->text());
  if (c.fileLabel->text() == fileLabelPrompt || c.dirLabel->text() == dirLabelPrompt) {
    toolkit::showError("请选择视频文件和输出路径", c.mainWindow);
    return;
  }

  std::shared_ptr<toolkit::Button> sliceButton = *c.sliceButton;
  std::shared_ptr<toolkit::Button> uploadButton = *c.uploadButton;
  c.pickFileButton->disable();
  c.pickDirButton->disable();
  sliceButton->disable();
  sliceButton->setText("切片中...");
  sliceButton->refresh();
  // No upload may copy a job folder that the segmenter is still writing; a
  // completed slicing enables the button again.
  uploadButton->disable();

  *c.sliceID = platform::makeUuid();
  *c.sliceDir = c.dirLabel->text() + "/" + *c.sliceID;

  auto onDone = [pickFileButton = c.pickFileButton, pickDirButton = c.pickDirButton, sliceButton] {
    onSliceDone(pickFileButton, pickDirButton, sliceButton);
  };
  if (!platform::makeDir(*c.sliceDir, 0755).empty()) {
    toolkit::showError("建立随机目录出错！", c.mainWindow);
    onDone();
    return;
  }

  std::thread(slicing::sliceVideo, c.fileLabel->text(), *c.sliceDir, c.sliceProgress, onDone,
              uploadButton, c.mainWindow)
      .detach();
}

void onSliceDone(const std::shared_ptr<toolkit::Button>& pickFileButton,
                 const std::shared_ptr<toolkit::Button>& pickDirButton,
                 const std::shared_ptr<toolkit::Button>& sliceButton) {
  pickFileButton->enable();
  pickDirButton->enable();
  sliceButton->enable();
  sliceButton->setText("开始切片");
  sliceButton->refresh();
}
