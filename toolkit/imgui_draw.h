#pragma once
// What widgets need while they draw with ImGui: the theme's colours, the
// fonts, and text measuring. Set up by the window for each frame.
#include <imgui.h>

#include "toolkit/theme.h"
#include "toolkit/widget.h"

namespace toolkit {

class FontAtlas;

struct Palette {
  ImU32 background, foreground, button, hover, pressed, disabledButton, disabled, primary,
      foregroundOnPrimary, inputBackground, inputBorder, hyperlink, overlay, shadow, separator, selection, error,
      scrollBar;
};

Palette makePalette(const Theme& theme, Variant variant);
// Maps the palette and the theme's sizes onto ImGui's style.
void applyStyle(ImGuiStyle& style, const Palette& palette, const Theme& theme, float scale);

struct FrameState {
  Palette palette{};
  const FontAtlas* fonts = nullptr;
};
FrameState& frameState();

ImFont* fontFor(TextStyle style);

class ImGuiTextMeasurer : public TextMeasurer {
 public:
  Vec measure(std::string_view text, TextStyle style) const override;
};

// Draws one line of text in the style's font.
void drawText(ImVec2 pos, ImU32 color, std::string_view text, TextStyle style = {});

}  // namespace toolkit
