#pragma once
// The dialog that tells the operator an upload has arrived: its statistics
// and the address at which the package plays back.
#include <memory>
#include <string>

#include "toolkit/window.h"
#include "upload/upload_stats.h"

namespace upload {

// "https://" + playback host + "/replay/" + keyPath + "/playlist.m3u8".
std::string playbackAddress(const std::string& keyPath);

// Builds and shows the modal result dialog over mainWindow and returns at
// once. Any thread.
void showUploadResult(const std::string& keyPath, const std::shared_ptr<toolkit::Window>& mainWindow,
                      const UploadStats& stats);

// The copy button's action: traces the address, puts it on the clipboard and
// confirms that in an information dialog. Event thread.
void copyPlaybackURL(const std::string& playbackURL, const std::shared_ptr<toolkit::Window>& mainWindow);

}  // namespace upload
