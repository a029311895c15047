// The window's model: what it holds, independent of how it is drawn.
#include "toolkit/window.h"

#include <algorithm>

#include "toolkit/dialogs.h"
#include "toolkit/event_loop.h"
#include "toolkit/glyphs.h"

namespace toolkit {

Rect contentArea(Rect window, const LayoutContext& ctx) {
  float inset = ctx.innerPadding;
  // Clamped so a window narrower than both insets gives an empty area: width 10 with inset 8 gives
  // 0.
  return {window.x + inset, window.y + inset, std::max(0.0f, window.w - 2 * inset),
          std::max(0.0f, window.h - 2 * inset)};
}

Vec windowSizeFor(Vec content, const LayoutContext& ctx) {
  // The inverse of contentArea: content 100 by 40 with inset 8 needs 116 by 56.
  return {content.x + 2 * ctx.innerPadding, content.y + 2 * ctx.innerPadding};
}

std::shared_ptr<Window> Window::create(std::string title) {
  noteText(title);
  // new rather than make_shared, as the constructor is private.
  return std::shared_ptr<Window>(new Window(std::move(title)));
}

void Window::resize(Vec units) { size_ = units; }

void Window::setContent(WidgetPtr content) {
  content_ = std::move(content);
  requestRedraw();
}

void Window::setIcon(StaticResource png) { icon_ = std::move(png); }

void Window::addDialog(std::shared_ptr<Dialog> dialog) {
  // A dialog already listed is not added twice, but a redraw is still requested.
  if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end())
    dialogs_.push_back(std::move(dialog));
  requestRedraw();
}

void Window::removeDialog(const Dialog* dialog) {
  auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                         [&](const auto& d) { return d.get() == dialog; });
  if (it == dialogs_.end()) return;
  auto keep = *it;  // alive until onClosed has run
  // Erasing first means onClosed sees a window that no longer lists the dialog; an unknown pointer
  // changes nothing.
  dialogs_.erase(it);
  keep->onClosed();
  requestRedraw();
}

}  // namespace toolkit
