/*
 * Runs the slicing job's controls: the tap refuses while either label still shows its prompt, then
 * locks the pickers and the slice button, closes the upload gate, makes a folder named by a new
 * UUID under the chosen path and starts the job on a detached thread. Its end resets the controls
 * on the event thread.
 */
#include "app/slicing_controls.h"

#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/uuid.h"
#include "slicing/slice_video.h"
#include "toolkit/dialogs.h"
#include "toolkit/event_loop.h"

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
  noteSliceStarted(*c.uploadGate, *uploadButton);

  *c.sliceID = platform::makeUuid();
  *c.sliceDir = c.dirLabel->text() + "/" + *c.sliceID;

  // Captures a copy of the controls, so the callback outlives this handler.
  auto onDone = [c] { onSliceDone(c); };
  // A folder that cannot be made ends the tap as a finished job would, restoring the controls.
  if (!platform::makeDir(*c.sliceDir, 0755).empty()) {
    toolkit::showError("建立随机目录出错！", c.mainWindow);
    onDone();
    return;
  }

  std::thread(slicing::sliceVideo, c.fileLabel->text(), *c.sliceDir, c.sliceProgress, onDone,
              uploadButton, c.mainWindow)
      .detach();
}

void onSliceDone(const SliceControls& c) {
  // After the job's own enabling of the upload button, which it posted first.
  toolkit::runOnEventThread([c] {
    c.pickFileButton->enable();
    c.pickDirButton->enable();
    (*c.sliceButton)->enable();
    (*c.sliceButton)->setText("开始切片");
    (*c.sliceButton)->refresh();
    noteSliceEnded(*c.uploadGate, **c.uploadButton);
  });
}
