#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/resource.h"
#include "toolkit/widget.h"

namespace toolkit {

class Dialog;

// The content's area in a window's area: inset on every side by the inner
// padding, as the window draws it.
Rect contentArea(Rect window, const LayoutContext& ctx);
// The smallest window area that holds content of the given natural size.
Vec windowSizeFor(Vec content, const LayoutContext& ctx);

struct RunResult {
  bool ok = true;
  std::string error;  // why the window could not be shown
};

// The one top-level window. Made and shown on the event thread; its clipboard
// and dialogs can be used from any thread.
class Window : public std::enable_shared_from_this<Window> {
 public:
  static std::shared_ptr<Window> create(std::string title);
  ~Window();

  const std::string& title() const { return title_; }

  // Size in device-independent units; the layer scales them for the monitor.
  void resize(Vec units);
  Vec size() const { return size_; }

  void setContent(WidgetPtr content);
  const WidgetPtr& content() const { return content_; }

  // A PNG shown as the window's icon.
  void setIcon(StaticResource png);

  // Puts text on the system clipboard. Any thread; reports nothing.
  void setClipboard(std::string text);

  // Shows the window and runs the event loop on the calling thread (the event
  // thread) until the window is closed.
  RunResult showAndRun();

  // Ends the event loop as closing the window does. Any thread.
  void close();

  // Open dialogs, oldest first; the last is on top. Event thread.
  const std::vector<std::shared_ptr<Dialog>>& dialogs() const { return dialogs_; }

 private:
  friend class Dialog;
  explicit Window(std::string title);
  void addDialog(std::shared_ptr<Dialog> dialog);
  void removeDialog(const Dialog* dialog);

  struct Native;
  std::string title_;
  Vec size_{640, 480};
  WidgetPtr content_;
  std::optional<StaticResource> icon_;
  std::vector<std::shared_ptr<Dialog>> dialogs_;
  std::unique_ptr<Native> native_;
};

}  // namespace toolkit
