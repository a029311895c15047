/*
 * Builds the success dialog for an upload. playbackAddress turns the key path into the playback
 * address, and showUploadResult lays out the statistics, that address and a copy button in a
 * dialog over the main window. The button's click hands the address to copyPlaybackURL, which
 * traces it, sets the clipboard and confirms.
 */
#include "upload/upload_result.h"

#include <vector>

#include "platform/log.h"
#include "toolkit/containers.h"
#include "toolkit/dialogs.h"
#include "toolkit/widgets.h"
#include "upload/deployment.h"

namespace upload {

std::string playbackAddress(const std::string& keyPath) {
  return std::string("https://") + playbackHost + "/replay/" + keyPath + "/playlist.m3u8";
}

void showUploadResult(const std::string& keyPath, const std::shared_ptr<toolkit::Window>& mainWindow,
                      const UploadStats& stats) {
  using toolkit::Label;
  std::string playbackURL = playbackAddress(keyPath);
  // The window holds the dialog that holds this button: reach it weakly.
  std::weak_ptr<toolkit::Window> window = mainWindow;
  auto copyButton = std::make_shared<toolkit::Button>("复制地址", [playbackURL, window] {
    // Once the window is gone the lock yields null and a click does nothing.
    if (auto w = window.lock()) copyPlaybackURL(playbackURL, w);
  });

  auto box = std::make_shared<toolkit::VBox>(std::vector<toolkit::WidgetPtr>{
      std::make_shared<Label>("Upload Stats:"),
      std::make_shared<Label>("用时:" + stats.Elapsed + "秒"),
      std::make_shared<Label>("成功:" + std::to_string(stats.Successed)),
      std::make_shared<Label>("失败:" + std::to_string(stats.Failed)),
      std::make_shared<Label>("平均速度:" + stats.AverageSpeed),
      std::make_shared<Label>("总大小:" + stats.TotalSize),
      std::make_shared<Label>("回看地址: " + playbackURL),
      copyButton,
  });
  // The dialog lays the box out again at its own natural size when shown.
  box->resize({500, 600});
  std::make_shared<toolkit::CustomDialog>("上传成功", "关闭", box, mainWindow)->show();
}

void copyPlaybackURL(const std::string& playbackURL, const std::shared_ptr<toolkit::Window>& mainWindow) {
  platform::writeTrace("copyed: " + playbackURL);
  mainWindow->setClipboard(playbackURL);
  toolkit::showInformation("提示", "地址已复制到剪贴板!", mainWindow);
}

}  // namespace upload
