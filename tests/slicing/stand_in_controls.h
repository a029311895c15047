#pragma once
// The slicing controls wired as the main window wires them, with real
// widgets over a given window; shared by the tests and the benchmark.
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/slicing_controls.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

inline SliceControls makeSliceControls(std::shared_ptr<toolkit::Window> window,
                                       const std::string& fileText, const std::string& dirText) {
  using toolkit::Button;
  SliceControls c;
  c.mainWindow = std::move(window);
  c.fileLabel = std::make_shared<toolkit::Label>(fileText);
  c.dirLabel = std::make_shared<toolkit::Label>(dirText);
  c.pickFileButton = std::make_shared<Button>("选择mp4文件", [] {});
  c.pickDirButton = std::make_shared<Button>("选择输出路径", [] {});
  c.sliceID = std::make_shared<std::string>();
  c.sliceDir = std::make_shared<std::string>();
  c.sliceProgress = std::make_shared<toolkit::ProgressBar>();
  c.uploadButton = std::make_shared<std::shared_ptr<Button>>(std::make_shared<Button>("上传", [] {}));
  c.sliceButton = std::make_shared<std::shared_ptr<Button>>();
  // The handler reaches its own button weakly: the button holds the handler.
  SliceControls copy = c;
  copy.sliceButton = nullptr;
  std::weak_ptr<std::shared_ptr<Button>> sliceButton = c.sliceButton;
  *c.sliceButton = std::make_shared<Button>("开始切片", [copy, sliceButton] {
    SliceControls now = copy;
    now.sliceButton = sliceButton.lock();
    if (now.sliceButton) onSliceTapped(now);
  });
  (*c.uploadButton)->disable();
  return c;
}
