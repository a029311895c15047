#pragma once
#include <memory>

#include "app/main_window.h"
#include "app/upload_controls.h"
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
  std::shared_ptr<UploadGate> uploadGate = std::make_shared<UploadGate>();  // shared with the upload controls
};

// The tap on "开始切片" (event thread): checks the choices, makes the job
// folder and starts the slicing job on a worker.
void onSliceTapped(const SliceControls& controls);

// Puts the slicing controls back to idle once a job has ended, and tells the
// upload gate how it ended (any thread).
void onSliceDone(const SliceControls& controls);
