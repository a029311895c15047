#pragma once
// The ImGui font atlas for the theme's font: only the code points that texts
// on screen use are rasterised. New ones are added between frames into free
// room of the existing texture (which grows by doubling), so a frame that
// meets new characters costs in proportion to them, not to all glyphs known.
// Characters the font lacks come from fallback fonts found with fontconfig;
// colour emoji are placed as coloured glyphs.
#include <memory>
#include <vector>

#include "toolkit/theme.h"

struct ImFont;
struct ImFontAtlas;

namespace toolkit {

class FontAtlas {
 public:
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // What the texture needs. When replaced: a new texture of the atlas's
  // size, whose content is only in `dirty` (the rest is never sampled).
  // Else `dirty`, when not empty, is the part to upload again.
  struct Update {
    bool replaced = false;
    Rect dirty;
  };

  // Adds the code points noted since the last call, or rebuilds the atlas
  // when the theme's font or the pixel size changed. Event thread, between
  // frames.
  Update update(ImFontAtlas& atlas, const Theme& theme, float pixelSize);

  // The font for a text style; null before the first update.
  ImFont* fontFor(TextStyle style) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace toolkit
