#include "app/upload_controls.h"

#include <string>
#include <thread>

#include "upload/upload_job.h"

void onUploadTapped(const UploadControls& c) {
  std::shared_ptr<toolkit::Button> uploadButton = *c.uploadButton;
  uploadButton->setText("正在上传...");
  uploadButton->disable();

  // Copies: a slicing job started later must not change a running upload.
  std::string localPath = *c.sliceDir;
  std::string keyPath = *c.sliceID;
  auto onDone = [uploadButton] { onUploadDone(uploadButton); };
  std::thread(upload::upload, std::move(localPath), std::move(keyPath), c.uploadProgress, c.mainWindow,
              std::move(onDone))
      .detach();
}

void onUploadDone(const std::shared_ptr<toolkit::Button>& uploadButton) {
  uploadButton->setText("上传");
  uploadButton->enable();
}
