// The theme, the held font and icon, and what the atlas makes of them.
#include <gtest/gtest.h>
#include <imgui.h>

#include <set>

#include "app/metadata.h"
#include "app/my_theme.h"
#include "toolkit/font_atlas.h"
#include "toolkit/glyphs.h"

using namespace toolkit;

// Each style, including a non-default tab width, must resolve to the same font name, byte count
// and buffer.
TEST(MyTheme, EveryStyleGetsTheOneHeldFont) {
  MyTheme theme;
  std::set<const unsigned char*> data;
  for (TextStyle style : {TextStyle{}, TextStyle{.bold = true}, TextStyle{.italic = true},
                          TextStyle{.bold = true, .italic = true}, TextStyle{.monospace = true},
                          TextStyle{.symbol = true}, TextStyle{.tabWidth = 8}}) {
    StaticResource font = theme.Font(style);
    EXPECT_EQ(font.name, "./font/NotoSansSC-Regular.ttf");
    EXPECT_EQ(font.content.size(), 10559284u);
    data.insert(font.content.data());
  }
  EXPECT_EQ(data.size(), 1u);  // one block of bytes, never copied
}

TEST(MyTheme, PassesColoursSizesAndIconsThrough) {
  MyTheme theme;
  const Theme& base = defaultTheme();
  // "no-such" makes the result for an unknown name match too.
  for (auto name : {"background", "foreground", "button", "disabledButton", "primary", "no-such"}) {
    for (Variant v : {Variant::Light, Variant::Dark}) EXPECT_EQ(theme.Color(name, v), base.Color(name, v));
  }
  // Guards against a theme whose variants coincide, which would make the comparison loop prove
  // nothing.
  EXPECT_NE(theme.Color("background", Variant::Light), theme.Color("background", Variant::Dark));
  for (auto name : {"text", "padding", "innerPadding", "no-such"}) EXPECT_EQ(theme.Size(name), base.Size(name));
  EXPECT_EQ(theme.Icon("folder").name, base.Icon("folder").name);
}

TEST(Metadata, RecordsTheIdentityAndAPngIcon) {
  const AppMetadata& m = appMetadata();
  EXPECT_TRUE(m.ID.ends_with(".sliventa"));
  EXPECT_EQ(m.Name, "Sliventa.exe");
  EXPECT_EQ(m.Version, "1.0.0");
  EXPECT_EQ(m.Build, 30);
  EXPECT_TRUE(m.Release);
  EXPECT_TRUE(m.Custom.empty());
  EXPECT_EQ(m.Icon.name, "Icon.png");
  ASSERT_GT(m.Icon.content.size(), 24u);
  const unsigned char* p = m.Icon.content.data();
  // Bytes 1 to 3 of a PNG file's signature spell "PNG".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), 3), "PNG");
  // IHDR: 200 by 200, 8 bits, RGBA.
  auto be32 = [&](int at) { return (p[at] << 24) | (p[at + 1] << 16) | (p[at + 2] << 8) | p[at + 3]; };
  // An 8-byte signature, a 4-byte chunk length and the 4-byte chunk type put the width at 16, the
  // height at 20, the bit depth at 24 and the colour type at 25, each read big-endian.
  EXPECT_EQ(be32(16), 200);
  EXPECT_EQ(be32(20), 200);
  EXPECT_EQ(p[24], 8);
  EXPECT_EQ(p[25], 6);
}

TEST(FontAtlas, DrawsChineseFromTheHeldFontAndTheCheckMarkInColour) {
  ImGui::CreateContext();
  MyTheme theme;
  FontAtlas atlas;
  noteText("开始切片 请选择mp4文件! ！");
  // After text is noted, the first update must rebuild the whole atlas.
  ASSERT_TRUE(atlas.update(*ImGui::GetIO().Fonts, theme, 14).replaced);
  ImFont* font = atlas.fontFor({});
  ASSERT_NE(font, nullptr);
  // Bold text gets the very same font object.
  EXPECT_EQ(atlas.fontFor({.bold = true}), font);
  // FindGlyphNoFallback returns null rather than the fallback glyph, so each code point must have
  // a glyph of its own.
  for (ImWchar c : std::initializer_list<ImWchar>{0x5f00, 0x59cb, 0x5207, 0x7247, 0xff01, 0x21})
    EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << c;
  EXPECT_EQ(font->FindGlyphNoFallback(0x2705), nullptr);  // not noted yet

  // Nothing new: nothing to upload. A new code point: added to the texture.
  FontAtlas::Update none = atlas.update(*ImGui::GetIO().Fonts, theme, 14);
  EXPECT_FALSE(none.replaced);
  EXPECT_EQ(none.dirty.w, 0);
  noteText("✅ 视频切片完成");
  FontAtlas::Update added = atlas.update(*ImGui::GetIO().Fonts, theme, 14);
  // Either a rebuild or a dirty region counts as adding the glyph.
  ASSERT_TRUE(added.replaced || added.dirty.w > 0);
  // Fetched again, since a rebuild may have replaced the font object.
  font = atlas.fontFor({});
  const ImFontGlyph* check = font->FindGlyphNoFallback(0x2705);
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->Colored);
  EXPECT_GT(check->AdvanceX, 8);

  // Beyond the Basic Multilingual Plane too: 🎬 from the emoji font.
  noteText("回看 🎬");
  FontAtlas::Update beyond = atlas.update(*ImGui::GetIO().Fonts, theme, 14);
  ASSERT_TRUE(beyond.replaced || beyond.dirty.w > 0);
  // The font for the default style is looked up afresh after this update too.
  const ImFontGlyph* clapper = atlas.fontFor({})->FindGlyphNoFallback(0x1f3ac);
  ASSERT_NE(clapper, nullptr);
  EXPECT_TRUE(clapper->Colored);
  ImGui::DestroyContext();
}
