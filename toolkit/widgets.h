#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/widget.h"

namespace toolkit {

enum class Align { Leading, Center };

// Text. In the window: one line, shortened in the middle with "…" when it
// does not fit, the whole text shown on hover. In a dialog: wrapped to the
// dialog's width, selectable with the mouse (ctrl+a, ctrl+c copy).
class Label : public Widget {
 public:
  explicit Label(std::string text, Align align = Align::Leading, bool bold = false);

  void setText(std::string text);  // any thread
  const std::string& text() const { return text_; }  // event thread
  Align alignment() const { return align_; }
  bool bold() const { return bold_; }

  Vec naturalSize(const LayoutContext& ctx) const override;
  void draw(const LayoutContext& ctx) override;

  // The selected bytes, begin <= end (event thread).
  std::pair<size_t, size_t> selection() const;
  std::string selectedText() const;

 private:
  void drawLine(const LayoutContext& ctx);
  void drawWrapped(const LayoutContext& ctx);

  std::string text_;
  Align align_;
  bool bold_;
  size_t anchor_ = 0, caret_ = 0;  // the selection, in bytes
};

// The bytes of the word around offset: a run without blanks or full-width
// punctuation (a whole path, an address).
std::pair<size_t, size_t> wordAround(std::string_view text, size_t offset);

class Button : public Widget {
 public:
  Button(std::string text, std::function<void()> onTapped);

  void setText(std::string text);  // any thread
  void enable();                   // any thread
  void disable();                  // any thread
  void refresh();                  // any thread: redraws

  const std::string& text() const { return text_; }  // event thread
  bool disabled() const { return disabled_; }         // event thread

  // Runs the handler as a tap would (event thread). Ignored while disabled.
  void tap();

  Vec naturalSize(const LayoutContext& ctx) const override;
  void draw(const LayoutContext& ctx) override;

 private:
  std::string text_;
  std::function<void()> onTapped_;
  bool disabled_ = false;
};

// Range 0 to 1. Any value is kept as given; drawing shows it clamped.
class ProgressBar : public Widget {
 public:
  ProgressBar() = default;

  void setValue(double value);  // any thread
  double value() const { return value_; }  // event thread

  Vec naturalSize(const LayoutContext& ctx) const override;
  void draw(const LayoutContext& ctx) override;

 private:
  double value_ = 0;
};

// The fill fraction and the percentage text a progress value shows:
// above 1 (and +Inf) full, below 0 (and NaN) empty.
double clampProgress(double value);
std::string progressText(double value);

// Text that opens its address in the system's browser when tapped.
class Hyperlink : public Widget {
 public:
  Hyperlink(std::string text, std::string url);

  const std::string& text() const { return text_; }
  const std::string& url() const { return url_; }

  Vec naturalSize(const LayoutContext& ctx) const override;
  void draw(const LayoutContext& ctx) override;

 private:
  std::string text_;
  std::string url_;
};

}  // namespace toolkit
