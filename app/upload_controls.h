#pragma once
#include <memory>

#include "app/main_window.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

struct UploadControls {
  std::shared_ptr<std::shared_ptr<toolkit::Button>> uploadButton;  // filled in once made
  TextCell sliceDir;
  TextCell sliceID;
  std::shared_ptr<toolkit::ProgressBar> uploadProgress;
  std::shared_ptr<toolkit::Window> mainWindow;
};

void onUploadTapped(const UploadControls& controls);
