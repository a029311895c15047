#include "toolkit/dialogs.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "toolkit/containers.h"
#include "toolkit/event_loop.h"
#include "toolkit/glyphs.h"
#include "toolkit/texts.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

namespace toolkit {
namespace {
std::atomic<unsigned> nextSerial{1};
}

Dialog::Dialog(std::shared_ptr<Window> parent, std::string title)
    : parent_(std::move(parent)), title_(std::move(title)), serial_(nextSerial++) {
  noteText(title_);
}

// Both always go through the queue: a dialog may close itself while the
// window is drawing its stack of dialogs.
void Dialog::show() {
  postToEventThread([self = shared_from_this()] {
    if (auto window = self->parent()) window->addDialog(self);
  });
}

void Dialog::hide() {
  postToEventThread([self = shared_from_this()] {
    if (auto window = self->parent()) window->removeDialog(self.get());
  });
}

CustomDialog::CustomDialog(std::string title, std::string dismissText, WidgetPtr content,
                           std::shared_ptr<Window> parent)
    : Dialog(std::move(parent), std::move(title)),
      dismiss_(std::move(dismissText)),
      content_(std::move(content)) {
  noteText(dismiss_);
  // The buttons that end the content are laid out below what scrolls.
  auto isButton = [](const WidgetPtr& w) { return dynamic_cast<const Button*>(w.get()) != nullptr; };
  if (auto* box = dynamic_cast<const VBox*>(content_.get())) {
    const auto& objects = box->objects();
    auto firstPinned = objects.end();
    while (firstPinned != objects.begin() && isButton(*std::prev(firstPinned))) --firstPinned;
    pinned_.assign(firstPinned, objects.end());
    if (firstPinned != objects.begin())
      scrolled_ = std::make_shared<VBox>(std::vector<WidgetPtr>(objects.begin(), firstPinned));
  } else if (content_ && isButton(content_)) {
    pinned_.push_back(content_);
  } else {
    scrolled_ = content_;
  }
}

const WidgetPtr& CustomDialog::dismissButton() {
  if (!dismissButton_) {
    // Made on first use, once the dialog is shared: the button must not keep
    // its dialog alive, nor outlive it with a dangling reference.
    std::weak_ptr<Dialog> self = weak_from_this();
    dismissButton_ = std::make_shared<Button>(dismiss_, [self] {
      if (auto d = self.lock()) d->hide();
    });
  }
  return dismissButton_;
}


std::shared_ptr<CustomDialog> showInformation(std::string title, std::string message,
                                              std::shared_ptr<Window> parent) {
  auto d = std::make_shared<CustomDialog>(std::move(title), std::string(texts().ok),
                                          std::make_shared<Label>(std::move(message)),
                                          std::move(parent));
  d->show();
  return d;
}

std::shared_ptr<CustomDialog> showError(std::string message, std::shared_ptr<Window> parent) {
  return showInformation(std::string(texts().error), std::move(message), std::move(parent));
}

}  // namespace toolkit
