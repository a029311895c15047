#pragma once
#include <memory>
#include <string>
#include <vector>

#include "toolkit/focus.h"
#include "toolkit/widget.h"

namespace toolkit {

class Window;

// A dialog shown modal over its window: while it is open the window beneath
// takes no input. Several can be open at once, the newest on top.
class Dialog : public std::enable_shared_from_this<Dialog> {
 public:
  Dialog(std::shared_ptr<Window> parent, std::string title);
  virtual ~Dialog() = default;

  // Any thread; returns at once, the dialog stays open.
  void show();
  // Closes the dialog. Any thread.
  void hide();

  const std::string& title() const { return title_; }
  // Empty once the window is gone.
  std::shared_ptr<Window> parent() const { return parent_.lock(); }
  unsigned serial() const { return serial_; }

  // Draws the body. Event thread.
  virtual void drawBody(const LayoutContext& ctx) = 0;
  // Called once after the dialog has left its window. Event thread.
  virtual void onClosed() {}

  // The keyboard focus among the dialog's buttons. Event thread.
  FocusChain& focusChain() { return focus_; }

 private:
  FocusChain focus_;
  // Weak: an open dialog is held by its window, which must not be kept
  // alive by it in turn.
  std::weak_ptr<Window> parent_;
  std::string title_;
  unsigned serial_;
};

// A title, some content, and one button with the dismiss text that closes the
// dialog and does nothing else. The dialog takes the natural size of what it
// holds, up to nine tenths of the window: its text wraps to that width, and
// content taller than the window scrolls. Buttons that end the content (a
// vertical box's last objects, or the content itself) stay whole below the
// scrolling part, above the dismiss button. The first button (the
// content's, else the dismiss button) starts with the focus and takes Enter;
// Escape dismisses.
class CustomDialog : public Dialog {
 public:
  CustomDialog(std::string title, std::string dismiss, WidgetPtr content,
               std::shared_ptr<Window> parent);

  const std::string& dismissText() const { return dismiss_; }
  const WidgetPtr& content() const { return content_; }
  // What a tap on the dismiss button does.
  void dismiss() { hide(); }

  void drawBody(const LayoutContext& ctx) override;

 private:
  const WidgetPtr& dismissButton();
  struct Layout {
    LayoutContext content;  // wrapping to the dialog's width
    // The scrolling part, what it shows of it, the content's buttons below
    // it, and the dismiss button.
    Vec contentSize, viewSize, pinnedSize, buttonSize;
  };
  Layout layout(const LayoutContext& ctx);

  std::string dismiss_;
  WidgetPtr content_;
  // The content split: what scrolls, and its closing buttons.
  WidgetPtr scrolled_;
  std::vector<WidgetPtr> pinned_;
  WidgetPtr dismissButton_;
};

// The layer's information and error dialogs, with its own dismiss button
// ("OK") and, for errors, its own title ("Error"). Any thread.
std::shared_ptr<CustomDialog> showInformation(std::string title, std::string message,
                                              std::shared_ptr<Window> parent);
std::shared_ptr<CustomDialog> showError(std::string message, std::shared_ptr<Window> parent);

}  // namespace toolkit
