#pragma once
// The ImGui font atlas for the theme's font: only the code points that texts
// on screen use are rasterised, and the atlas is rebuilt between frames when
// new ones appear. Characters the font lacks come from fallback fonts found
// with fontconfig; colour emoji are placed as coloured glyphs.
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

  // Rebuilds the atlas when code points were noted since the last call, or
  // the theme's font or the pixel size changed. Returns whether it did (the
  // texture then needs uploading again). Event thread, between frames.
  bool update(ImFontAtlas& atlas, const Theme& theme, float pixelSize);

  // The font for a text style; null before the first update.
  ImFont* fontFor(TextStyle style) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace toolkit
