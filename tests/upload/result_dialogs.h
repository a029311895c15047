#pragma once
// Reads the custom dialogs open over a window: their titles, dismiss texts
// and the texts of their content's rows, top to bottom, as layout measures
// them. Event thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/dialogs.h"
#include "toolkit/widget.h"
#include "toolkit/window.h"

struct OpenDialog {
  std::string title;
  std::string dismiss;
  std::vector<std::string> rows;
  toolkit::Vec contentSize;  // the content's size before the dialog lays it out
  bool operator==(const OpenDialog&) const = default;
};

// Records the texts that layout asks it to measure, in order.
class RecordingMeasurer : public toolkit::TextMeasurer {
 public:
  toolkit::Vec measure(std::string_view text, toolkit::TextStyle) const override {
    texts.emplace_back(text);
    return {10, 10};
  }
  mutable std::vector<std::string> texts;
};

inline std::vector<std::string> rowTexts(const toolkit::WidgetPtr& content) {
  RecordingMeasurer measurer;
  toolkit::LayoutContext ctx;
  ctx.text = &measurer;
  content->naturalSize(ctx);
  return measurer.texts;
}

inline std::vector<OpenDialog> openDialogs(const std::shared_ptr<toolkit::Window>& window) {
  std::vector<OpenDialog> open;
  for (const auto& d : window->dialogs()) {
    auto custom = std::dynamic_pointer_cast<toolkit::CustomDialog>(d);
    if (!custom) continue;
    toolkit::Vec size{custom->content()->area().w, custom->content()->area().h};
    open.push_back({custom->title(), custom->dismissText(), rowTexts(custom->content()), size});
  }
  return open;
}
