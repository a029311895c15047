#pragma once
#include <memory>

#include "app/main_window.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

// When "上传" may be tapped: only while no upload runs, no slicing job runs
// and the last one completed soundly, which the slicing job tells by enabling
// the button. That enabling can come while an upload runs: the running upload
// wins, the tap it offers starts nothing, and the button comes back when the
// upload ends. All of its functions run on the event thread, where the job's
// enabling has already applied by the time its completion callback is
// handled.
struct UploadGate {
  bool slicing = false;
  bool lastSliceSound = false;
  // A tap while a slicing job runs means that the job had enabled the button.
  bool tappedWhileSlicing = false;
  bool uploading = false;
};

// A slicing job starts: no upload of a folder still being written.
void noteSliceStarted(UploadGate& gate, toolkit::Button& uploadButton);
// The slicing job has ended; it completed soundly if it enabled the button.
// While an upload runs the button stays disabled.
void noteSliceEnded(UploadGate& gate, toolkit::Button& uploadButton);
// A tap on the button; false when an upload runs already and none may start.
bool noteUploadStarted(UploadGate& gate);
// An upload job has ended: the caption comes back, and the button is enabled
// when the gate allows it.
void noteUploadEnded(UploadGate& gate, toolkit::Button& uploadButton);

struct UploadControls {
  std::shared_ptr<std::shared_ptr<toolkit::Button>> uploadButton;  // filled in once made
  TextCell sliceDir;
  TextCell sliceID;
  std::shared_ptr<toolkit::ProgressBar> uploadProgress;
  std::shared_ptr<toolkit::Window> mainWindow;
  std::shared_ptr<UploadGate> gate = std::make_shared<UploadGate>();  // shared with the slicing controls
};

// The tap on "上传" (event thread): marks the button busy and starts an
// upload of the latest job folder on a worker, unless one runs already.
void onUploadTapped(const UploadControls& controls);

// Puts the upload button back once an upload job's client has ended (any
// thread).
void onUploadDone(const std::shared_ptr<UploadGate>& gate, const std::shared_ptr<toolkit::Button>& uploadButton);
