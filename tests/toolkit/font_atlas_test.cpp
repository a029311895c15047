/*
 * Checks that FontAtlas grows an ImGui font atlas piece by piece. Text passed to noteText names
 * characters, and each update adds their glyphs to the existing texture, reporting either a dirty
 * rectangle to upload or that the texture was replaced. HeldFontTheme supplies font bytes read
 * from TEST_FONT and takes colours, icons and sizes from the default theme. drawn pulls out a
 * glyph's metrics and alpha pixels, so glyphs added in steps can be compared with those of a fresh
 * full build.
 */
#include "toolkit/font_atlas.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/glyphs.h"

namespace {

// The default theme with the held font, read from the build folder.
class HeldFontTheme : public toolkit::Theme {
 public:
  HeldFontTheme() {
    std::ifstream in(TEST_FONT, std::ios::binary);
    // Empty when the file cannot be read; loaded() reports that to the test.
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
  }
  toolkit::Rgba Color(std::string_view name, toolkit::Variant v) const override {
    return toolkit::defaultTheme().Color(name, v);
  }
  toolkit::StaticResource Font(toolkit::TextStyle) const override { return {"font", bytes_}; }
  toolkit::StaticResource Icon(std::string_view name) const override {
    return toolkit::defaultTheme().Icon(name);
  }
  float Size(std::string_view name) const override { return toolkit::defaultTheme().Size(name); }
  bool loaded() const { return !bytes_.empty(); }
  const unsigned char* bytes() const { return bytes_.data(); }

 private:
  std::vector<unsigned char> bytes_;
};

// Encodes count consecutive code points as three-byte UTF-8, which holds only for U+0800 to
// U+FFFF; for example, 0x5000 becomes E5 80 80.
std::string cjk(uint32_t first, int count) {
  std::string s;
  for (uint32_t cp = first; cp < first + uint32_t(count); ++cp) {
    s += char(0xe0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3f));
    s += char(0x80 | (cp & 0x3f));
  }
  return s;
}

// A glyph's metrics and its pixels' coverage, as drawn.
struct Drawn {
  float x0, y0, x1, y1, advance;
  std::vector<unsigned char> alpha;
  bool operator==(const Drawn&) const = default;
};

std::optional<Drawn> drawn(ImFontAtlas& atlas, ImFont* font, uint32_t cp) {
  const ImFontGlyph* g = font->FindGlyphNoFallback(ImWchar(cp));
  if (!g) return std::nullopt;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
  Drawn d{g->X0, g->Y0, g->X1, g->Y1, g->AdvanceX, {}};
  // Texture coordinates are turned into pixel bounds by rounding to the nearest pixel.
  int x0 = int(g->U0 * float(w) + 0.5f), x1 = int(g->U1 * float(w) + 0.5f);
  int y0 = int(g->V0 * float(h) + 0.5f), y1 = int(g->V1 * float(h) + 0.5f);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) d.alpha.push_back(pixels[(size_t(y) * w + x) * 4 + 3]);
  return d;
}

constexpr float pixelSize = 18;

}  // namespace

TEST(FontAtlasTest, NewCharactersJoinTheTextureWithoutARebuildAndLookAsInAFullBuild) {
  HeldFontTheme theme;
  ASSERT_TRUE(theme.loaded());
  toolkit::noteText("开始切片");
  toolkit::FontAtlas fonts;
  ImFontAtlas atlas;
  EXPECT_TRUE(fonts.update(atlas, theme, pixelSize).replaced) << "the first update builds";
  // The font's 10 MB are read in place, never copied.
  ASSERT_FALSE(atlas.ConfigData.empty());
  // Pointer equality shows the atlas reads the theme's bytes rather than its own copy.
  EXPECT_EQ(atlas.ConfigData[0].FontData, theme.bytes());
  EXPECT_FALSE(fonts.update(atlas, theme, pixelSize).replaced) << "nothing new, nothing done";
  EXPECT_EQ(fonts.update(atlas, theme, pixelSize).dirty.w, 0);

  struct Case {
    const char* name;
    std::string text;
    bool held = true;  // the held font has them all
  };
  // Each case adds characters no earlier case used.
  for (const Case& c : std::vector<Case>{
           {"one character", "龍"},
           {"a few, Latin among them", "猫犬ÄÖ鳥"},
           {"only ones the held font lacks (from fallback fonts, if any)", "אבג", false},
           {"a long paste that outgrows the texture", cjk(0x5000, 3000)}}) {
    SCOPED_TRACE(c.name);
    int heightBefore = atlas.TexHeight;
    toolkit::noteText(c.text);
    toolkit::FontAtlas::Update u = fonts.update(atlas, theme, pixelSize);
    // When the height is unchanged, only a rectangle inside the texture needs uploading; when it
    // grew, the whole texture is replaced.
    if (atlas.TexHeight == heightBefore) {
      EXPECT_FALSE(u.replaced);
      EXPECT_GT(u.dirty.w, 0);
      EXPECT_LE(u.dirty.y + u.dirty.h, atlas.TexHeight);
    } else {
      EXPECT_TRUE(u.replaced) << "a grown texture is uploaded whole";
    }

    // The same code points built from scratch give the same glyphs.
    toolkit::FontAtlas fresh;
    ImFontAtlas freshAtlas;
    fresh.update(freshAtlas, theme, pixelSize);
    // "开始切片A" is checked every time, so glyphs added earlier must survive later additions
    // unchanged.
    for (uint32_t cp : toolkit::decodeUtf8(c.text + "开始切片A")) {
      auto added = drawn(atlas, fonts.fontFor({}), cp);
      EXPECT_TRUE(added || !c.held) << "U+" << std::hex << cp;
      // Comparing the optionals passes only if the glyph is missing from both atlases or identical
      // in both.
      ASSERT_EQ(added, drawn(freshAtlas, fresh.fontFor({}), cp)) << "U+" << std::hex << cp;
    }
  }
}
