#pragma once
#include <memory>

#include "app/main_window.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

struct SliceControls {
  std::shared_ptr<toolkit::Label> fileLabel;
  std::shared_ptr<toolkit::Label> dirLabel;
  std::shared_ptr<toolkit::Window> mainWindow;
  std::shared_ptr<toolkit::Button> pickFileButton;
  std::shared_ptr<toolkit::Button> pickDirButton;
  std::shared_ptr<std::shared_ptr<toolkit::Button>> sliceButton;  // filled in once made
  TextCell sliceID;
  TextCell sliceDir;
  std::shared_ptr<toolkit::ProgressBar> sliceProgress;
  std::shared_ptr<std::shared_ptr<toolkit::Button>> uploadButton;  // filled in once made
};

void onSliceTapped(const SliceControls& controls);
