#include "app/upload_controls.h"

void onUploadTapped(const UploadControls&) {}
