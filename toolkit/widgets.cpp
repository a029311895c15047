#include "toolkit/widgets.h"

#include <cmath>

#include "toolkit/event_loop.h"
#include "toolkit/glyphs.h"

namespace toolkit {

Label::Label(std::string text, Align align, bool bold)
    : text_(std::move(text)), align_(align), bold_(bold) {
  noteText(text_);
}

void Label::setText(std::string text) {
  noteText(text);
  change([this, text = std::move(text)]() mutable { text_ = std::move(text); });
}

Vec Label::naturalSize(const LayoutContext& ctx) const {
  Vec t = ctx.text->measure(text_, TextStyle{.bold = bold_});
  return {t.x + 2 * ctx.innerPadding, t.y + 2 * ctx.innerPadding};
}

Button::Button(std::string text, std::function<void()> onTapped)
    : text_(std::move(text)), onTapped_(std::move(onTapped)) {
  noteText(text_);
}

void Button::setText(std::string text) {
  noteText(text);
  change([this, text = std::move(text)]() mutable { text_ = std::move(text); });
}

void Button::enable() {
  change([this] { disabled_ = false; });
}

void Button::disable() {
  change([this] { disabled_ = true; });
}

void Button::refresh() { change([] {}); }

void Button::tap() {
  if (!disabled_ && onTapped_) onTapped_();
}

Vec Button::naturalSize(const LayoutContext& ctx) const {
  Vec t = ctx.text->measure(text_, {});
  return {t.x + 4 * ctx.innerPadding, t.y + 2 * ctx.innerPadding};
}

void ProgressBar::setValue(double value) {
  change([this, value] { value_ = value; });
}

double clampProgress(double value) {
  if (std::isnan(value) || value < 0) return 0;
  if (value > 1) return 1;
  return value;
}

std::string progressText(double value) {
  return std::to_string(int(std::floor(clampProgress(value) * 100 + 1e-9))) + "%";
}

Vec ProgressBar::naturalSize(const LayoutContext& ctx) const {
  Vec t = ctx.text->measure("100%", {});
  return {t.x + 2 * ctx.innerPadding, t.y + 2 * ctx.innerPadding};
}

Hyperlink::Hyperlink(std::string text, std::string url)
    : text_(std::move(text)), url_(std::move(url)) {
  noteText(text_);
}

Vec Hyperlink::naturalSize(const LayoutContext& ctx) const {
  Vec t = ctx.text->measure(text_, {});
  return {t.x + 2 * ctx.innerPadding, t.y + 2 * ctx.innerPadding};
}

}  // namespace toolkit
