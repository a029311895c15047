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

// The tap on "上传" (event thread): marks the button busy and starts an
// upload of the latest job folder on a worker. It checks nothing itself: only
// a completed slicing job enables the button.
void onUploadTapped(const UploadControls& controls);

// Puts the upload button back once an upload job's client has ended (any
// thread).
void onUploadDone(const std::shared_ptr<toolkit::Button>& uploadButton);
