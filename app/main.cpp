// Sliventa: cuts an MP4 video into an HLS package and uploads it for replay.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/metadata.h"
#include "app/my_theme.h"
#include "app/pickers.h"
#include "app/slicing_controls.h"
#include "app/upload_controls.h"
#include "platform/closing.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/stop_signals.h"
#include "toolkit/app.h"
#include "toolkit/containers.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

namespace {

constexpr const char* siteAddress = "https://norvane.com";
constexpr const char* footerNotice = "Kovrel 直播回看切片上传工具 · 技术支持:";

}  // namespace

platform::Url createURL(const std::string& text) {
  platform::UrlResult parsed = platform::parseUrl(text);
  if (!parsed.error.empty()) platform::logFatal("Error parsing URL: " + parsed.error);
  return parsed.url;
}

int main() {
  using namespace toolkit;
  platform::holdStopSignals();

  platform::logLine("Current path: " + platform::readEnvironment("PWD").value_or(""));

  App& app = App::create("sliventa");
  app.setTheme(std::make_shared<MyTheme>());

  auto mainWindow = Window::create("Sliventa 视频切片上传工具");
  mainWindow->resize({800, 400});
  mainWindow->setIcon(appMetadata().Icon);

  auto fileLabel = std::make_shared<Label>(fileLabelPrompt);
  auto dirLabel = std::make_shared<Label>(dirLabelPrompt);

  auto sliceProgress = std::make_shared<ProgressBar>();
  auto uploadProgress = std::make_shared<ProgressBar>();

  // The window holds its buttons and they their handlers, so a handler
  // reaches the window, and its own button, only weakly.
  std::weak_ptr<Window> window = mainWindow;
  auto pickFileButton = std::make_shared<Button>("选择mp4文件", [fileLabel, window] {
    if (auto w = window.lock()) onPickFileTapped(fileLabel, w);
  });
  auto pickDirButton = std::make_shared<Button>("选择输出路径", [dirLabel, window] {
    if (auto w = window.lock()) onPickDirTapped(dirLabel, w);
  });

  TextCell sliceID = std::make_shared<std::string>();
  TextCell sliceDir = std::make_shared<std::string>();

  auto uploadCaption = std::make_shared<Label>("上传切片到Ucloud:");

  // The handlers reach their own buttons through references filled in right
  // after each button is made, before the window shows.
  auto uploadButtonRef = std::make_shared<std::shared_ptr<Button>>();
  auto sliceButtonRef = std::make_shared<std::shared_ptr<Button>>();

  // The one interlock between the two jobs' controls.
  auto uploadGate = std::make_shared<UploadGate>();
  auto upload = std::make_shared<const UploadControls>(
      UploadControls{uploadButtonRef, sliceDir, sliceID, uploadProgress, mainWindow, uploadGate});
  *uploadButtonRef = std::make_shared<Button>("上传", [weak = std::weak_ptr(upload)] {
    if (auto c = weak.lock()) onUploadTapped(*c);
  });

  auto slice = std::make_shared<const SliceControls>(
      SliceControls{fileLabel, dirLabel, mainWindow, pickFileButton, pickDirButton, sliceButtonRef,
                    sliceID, sliceDir, sliceProgress, uploadButtonRef, uploadGate});
  *sliceButtonRef = std::make_shared<Button>("开始切片", [weak = std::weak_ptr(slice)] {
    if (auto c = weak.lock()) onSliceTapped(*c);
  });

  (*uploadButtonRef)->disable();

  auto footerLabel = std::make_shared<Label>(footerNotice, Align::Center, true);
  platform::Url site = createURL(siteAddress);
  auto siteLink = std::make_shared<Hyperlink>("Norvane", site.text);

  auto footer = std::make_shared<Border>(nullptr, nullptr, nullptr, nullptr,
                                         std::make_shared<HBox>(std::vector<WidgetPtr>{footerLabel, siteLink}));
  auto controls = std::make_shared<VBox>(std::vector<WidgetPtr>{
      fileLabel, pickFileButton, dirLabel, pickDirButton, sliceProgress, *sliceButtonRef,
      uploadCaption, *uploadButtonRef, uploadProgress});
  mainWindow->setContent(std::make_shared<VBox>(std::vector<WidgetPtr>{controls, footer}));

  // SIGTERM and SIGINT close the window, and so the tool, as the operator does.
  platform::onStopSignal([window] {
    if (auto w = window.lock()) w->close();
  });

  RunResult run = mainWindow->showAndRun();
  if (!run.ok) platform::logFatal(run.error);

  // What the jobs still run ends with the window: their children, then their
  // tool copies. The jobs themselves are not waited for.
  platform::endWorkLeftRunning();
  std::fflush(nullptr);
  std::_Exit(0);
}
