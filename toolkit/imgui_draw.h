#pragma once
// What widgets need while they draw with ImGui: the theme's colours, the
// fonts, and text measuring. Set up by the window for each frame.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <vector>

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

// A digest of what a frame puts on screen: a frame whose digest equals the
// last drawn one's need not be drawn.
uint64_t drawDataDigest(const ImDrawData& data);

// Finds the part of a frame that differs from the last drawn one, so that a
// small change (a caret toggling, a progress bar moving) redraws only that
// part. Compares each draw list's vertices with the kept copy: what lies
// between their common beginning and common end changed, in the old frame
// or the new.
class FrameDamage {
 public:
  // The rectangle (x0, y0, x1, y1 in ImGui's coordinates) that holds every
  // difference from the last kept frame; none when the frames differ in
  // structure (lists, clipping, textures) or nothing is kept.
  std::optional<ImVec4> compare(const ImDrawData& data) const;
  // Keeps the frame as the one on screen.
  void keep(const ImDrawData& data);

 private:
  struct List {
    std::vector<ImDrawVert> vertices;
    std::vector<ImVec4> clips;
    std::vector<ImTextureID> textures;
  };
  std::vector<List> lists_;
  bool valid_ = false;
};

// Limits every draw command to rect (ImGui's coordinates); commands wholly
// outside it draw nothing.
void clipDrawData(ImDrawData& data, const ImVec4& rect);

}  // namespace toolkit
