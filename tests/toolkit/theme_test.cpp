// Every text colour of the default theme against every background it is drawn
// on, in both variants: at least the 4.5:1 contrast ratio of WCAG 2.x AA.
#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/theme.h"

using namespace toolkit;

namespace {

// Turns an 8-bit sRGB channel into linear light: values up to 0.04045 scale linearly by 1 / 12.92,
// larger ones follow the 2.4 power curve.
double channel(uint8_t c) {
  double s = c / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// Relative luminance weights the linear channels 0.2126, 0.7152 and 0.0722; alpha is ignored, so
// colours must be opaque by now.
double luminance(Rgba c) {
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The lighter colour always goes on top, so argument order does not matter; black on white gives
// (1 + 0.05) / (0 + 0.05) = 21.
double contrast(Rgba a, Rgba b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour as it shows over an opaque one.
Rgba over(Rgba top, Rgba under) {
  auto mix = [&](uint8_t t, uint8_t u) {
    // Blends each channel by the top colour's alpha out of 255, rounding to nearest: black at 0x80
    // over white gives 255 * 127 / 255 = 127.
    return uint8_t(std::lround((t * top.a + u * (255 - top.a)) / 255.0));
  };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

}  // namespace

TEST(Theme, ContrastRatioFollowsWcag) {
  EXPECT_NEAR(contrast({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(contrast({255, 255, 255}, {255, 255, 255}), 1.0, 1e-9);
  // Grey 0x77 on white comes out near 4.48, just below the 4.5 the main test demands.
  EXPECT_NEAR(contrast({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
  EXPECT_EQ(over({0, 0, 0, 0x80}, {255, 255, 255}), (Rgba{127, 127, 127, 255}));
}

TEST(Theme, EveryTextReadsOnItsBackgroundInBothVariants) {
  namespace n = colorName;
  struct Pair {
    std::string_view text, background;
    std::string_view under = {};  // beneath a translucent background
    const char* where = "";
  };
  const Pair pairs[] = {
      {n::foreground, n::background, {}, "labels, the footer"},
      {n::hyperlink, n::background, {}, "the footer's link"},
      {n::foreground, n::button, {}, "buttons"},
      {n::foreground, n::hover, {}, "hovered buttons and list rows"},
      {n::foreground, n::pressed, {}, "pressed buttons and list rows"},
      {n::disabled, n::disabledButton, {}, "disabled buttons"},
      {n::foreground, n::inputBackground, {}, "progress bars, the path field, list rows"},
      {n::foregroundOnPrimary, n::primary, {}, "a progress bar's filled part"},
      {n::disabled, n::inputBackground, {}, "the empty-folder notice"},
      {n::foreground, n::selection, n::inputBackground, "selected list rows and text"},
      {n::foreground, n::overlay, {}, "dialog titles and messages"},
      {n::error, n::overlay, {}, "a file dialog's notice"},
  };
  const Theme& theme = defaultTheme();
  for (Variant v : {Variant::Light, Variant::Dark}) {
    for (const Pair& p : pairs) {
      Rgba text = theme.Color(p.text, v);
      Rgba background = theme.Color(p.background, v);
      // A translucent background is first blended over the colour beneath it, so the ratio is
      // taken on the colour that actually shows.
      if (!p.under.empty()) background = over(background, theme.Color(p.under, v));
      // Both colours must be opaque at this point, because luminance ignores alpha.
      ASSERT_EQ(text.a, 255) << p.text;
      ASSERT_EQ(background.a, 255) << p.background;
      EXPECT_GE(contrast(text, background), 4.5)
          << p.text << " on " << p.background << " (" << p.where << "), "
          << (v == Variant::Light ? "light" : "dark");
    }
  }
}
