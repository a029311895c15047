/*
 * Holds the state side of the widgets: setters go through change so other threads may call them,
 * natural sizes are measured text grown by the inner padding, and selection and word finding work
 * on byte offsets. Drawing happens elsewhere.
 */
#include "toolkit/widgets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/event_loop.h"
#include "toolkit/glyphs.h"
#include "toolkit/text_layout.h"

namespace toolkit {

Label::Label(std::string text, Align align, bool bold)
    : text_(std::move(text)), align_(align), bold_(bold) {
  noteText(text_);
}

void Label::setText(std::string text) {
  noteText(text);
  change([this, text = std::move(text)]() mutable {
    text_ = std::move(text);
    // Old offsets may lie beyond the new text, so the selection starts over.
    anchor_ = caret_ = 0;
  });
}

Vec Label::naturalSize(const LayoutContext& ctx) const {
  TextStyle style{.bold = bold_};
  // Without a wrap width the text is one line; otherwise it wraps to the width left after padding
  // on both sides, and the height is the line count times the height measured for an empty string.
  if (ctx.wrapWidth <= 0) {
    Vec t = ctx.text->measure(text_, style);
    return {t.x + 2 * ctx.innerPadding, t.y + 2 * ctx.innerPadding};
  }
  float width = 0;
  auto lines = wrapText(text_, ctx.wrapWidth - 2 * ctx.innerPadding, *ctx.text, style);
  for (const TextLine& l : lines) width = std::max(width, l.width);
  float lineHeight = ctx.text->measure("", style).y;
  return {width + 2 * ctx.innerPadding, float(lines.size()) * lineHeight + 2 * ctx.innerPadding};
}

std::pair<size_t, size_t> Label::selection() const {
  // Clamping keeps substr in range even when the offsets outlive a shorter text.
  size_t a = std::min(anchor_, text_.size()), b = std::min(caret_, text_.size());
  return {std::min(a, b), std::max(a, b)};
}

std::string Label::selectedText() const {
  auto [a, b] = selection();
  return text_.substr(a, b - a);
}

namespace {
// Blanks, line ends and the full-width punctuation of CJK text ("：", "。").
bool endsWord(std::string_view ch) {
  if (ch.size() == 1) return ch[0] == ' ' || ch[0] == '\t' || ch[0] == '\n';
  // A multi-byte character ends a word only as a single code point in the CJK punctuation block or
  // the full-width punctuation ranges.
  auto cp = decodeUtf8(ch);
  if (cp.size() != 1) return false;
  return (cp[0] >= 0x3000 && cp[0] <= 0x303f) || (cp[0] >= 0xff01 && cp[0] <= 0xff0f) ||
         (cp[0] >= 0xff1a && cp[0] <= 0xff20);
}
}  // namespace

std::pair<size_t, size_t> wordAround(std::string_view text, size_t offset) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i = nextCharEnd(text, i)) starts.push_back(i);
  auto charAt = [&](size_t k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    return text.substr(starts[k], end - starts[k]);
  };
  // k becomes the character with the last start at or before offset; an empty text or a
  // word-ending character gives an empty range at offset. Example: in "open /tmp/a b", offset 7
  // widens to bytes 5 to 11, "/tmp/a".
  size_t k = 0;
  while (k + 1 < starts.size() && starts[k + 1] <= offset) ++k;
  if (starts.empty() || endsWord(charAt(k))) return {offset, offset};
  size_t first = k, last = k;
  while (first > 0 && !endsWord(charAt(first - 1))) --first;
  while (last + 1 < starts.size() && !endsWord(charAt(last + 1))) ++last;
  return {starts[first], last + 1 < starts.size() ? starts[last + 1] : text.size()};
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

// An empty change: nothing is set, only change's own path runs.
void Button::refresh() { change([] {}); }

void Button::tap() {
  // disabled_ is read when the tap runs, not when the press was seen.
  if (!disabled_ && onTapped_) onTapped_();
}

Vec Button::naturalSize(const LayoutContext& ctx) const {
  Vec t = ctx.text->measure(text_, {});
  // Four paddings across: twice the inner padding on each side of the text.
  return {t.x + 4 * ctx.innerPadding, t.y + 2 * ctx.innerPadding};
}

void ProgressBar::setValue(double value) {
  change([this, value] { value_ = value; });
}

double clampProgress(double value) {
  // NaN fails every comparison, so it is caught by name; -Inf falls to 0 and +Inf to 1.
  if (std::isnan(value) || value < 0) return 0;
  if (value > 1) return 1;
  return value;
}

std::string progressText(double value) {
  // Floor keeps 0.999 at 99% rather than 100%; the 1e-9 lifts 0.29*100, which is
  // 28.999999999999996 in doubles, to 29.
  return std::to_string(int(std::floor(clampProgress(value) * 100 + 1e-9))) + "%";
}

Vec ProgressBar::naturalSize(const LayoutContext& ctx) const {
  // Sized for "100%", the widest text shown, so the bar keeps its size as the value moves.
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
