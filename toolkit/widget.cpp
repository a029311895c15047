/*
 * Stores placed areas and routes state changes to the event thread.
 */
#include "toolkit/widget.h"

#include "toolkit/event_loop.h"

namespace toolkit {

void Widget::place(Rect area, const LayoutContext&) { area_ = area; }

void Widget::change(std::function<void()> apply) {
  if (isEventThread()) {
    apply();
    requestRedraw();
    return;
  }
  // The captured shared_ptr keeps the widget alive until the posted change runs, so the widget
  // must be owned by a shared_ptr.
  postToEventThread([self = shared_from_this(), apply = std::move(apply)] { apply(); });
}

void Widget::resize(Vec size) {
  area_.w = size.x;
  area_.h = size.y;
}

}  // namespace toolkit
