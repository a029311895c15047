#include "app/upload_controls.h"

#include <string>
#include <thread>

#include "toolkit/event_loop.h"
#include "upload/upload_job.h"

void noteSliceStarted(UploadGate& gate, toolkit::Button& uploadButton) {
  gate.slicing = true;
  gate.tappedWhileSlicing = false;
  uploadButton.disable();
}

void noteSliceEnded(UploadGate& gate, toolkit::Button& uploadButton) {
  gate.slicing = false;
  gate.lastSliceSound = !uploadButton.disabled() || gate.tappedWhileSlicing;
  // The job's enabling waits for the running upload's end.
  if (gate.uploading) uploadButton.disable();
}

bool noteUploadStarted(UploadGate& gate) {
  if (gate.slicing) gate.tappedWhileSlicing = true;
  if (gate.uploading) return false;
  gate.uploading = true;
  return true;
}

void noteUploadEnded(UploadGate& gate, toolkit::Button& uploadButton) {
  gate.uploading = false;
  uploadButton.setText("上传");
  // A running slicing job that has already enabled the button once has
  // written its folder.
  bool allowed = gate.slicing ? gate.tappedWhileSlicing : gate.lastSliceSound;
  if (allowed) uploadButton.enable();
}

void onUploadTapped(const UploadControls& c) {
  std::shared_ptr<toolkit::Button> uploadButton = *c.uploadButton;
  uploadButton->setText("正在上传...");
  uploadButton->disable();
  // A slicing job that completed meanwhile enabled the button: that tap
  // waits for the running upload's end.
  if (!noteUploadStarted(*c.gate)) return;

  // Copies: a slicing job started later must not change a running upload.
  std::string localPath = *c.sliceDir;
  std::string keyPath = *c.sliceID;
  auto onDone = [gate = c.gate, uploadButton] { onUploadDone(gate, uploadButton); };
  std::thread(upload::upload, std::move(localPath), std::move(keyPath), c.uploadProgress, c.mainWindow,
              std::move(onDone))
      .detach();
}

void onUploadDone(const std::shared_ptr<UploadGate>& gate, const std::shared_ptr<toolkit::Button>& uploadButton) {
  toolkit::runOnEventThread([gate, uploadButton] { noteUploadEnded(*gate, *uploadButton); });
}
