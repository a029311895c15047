// Layout rules of the boxes and the border container, with a fixed-width
// stand-in for text measuring.
#include <gtest/gtest.h>

#include "toolkit/containers.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

using namespace toolkit;

namespace {

// Every character measures 7 wide and every text 16 high, whatever its style, so each expected
// size below is plain arithmetic: "abcd" is 4 * 7 = 28 by 16.
class FixedMeasurer : public TextMeasurer {
 public:
  Vec measure(std::string_view text, TextStyle) const override {
    return {float(text.size()) * 7, 16};
  }
};

LayoutContext context() {
  static FixedMeasurer m;
  // The measurer is static so the pointer in the returned context stays valid after the function
  // returns. With these values a one-line object's natural size is its text plus 8 on each side,
  // so any label or button here is 16 + 2 * 8 = 32 high, and siblings sit 4 apart.
  return {.padding = 4, .innerPadding = 8, .text = &m};
}

}  // namespace

TEST(Layout, VBoxStacksNaturalHeightsAcrossTheFullWidth) {
  auto ctx = context();
  auto a = std::make_shared<Label>("abc");
  auto b = std::make_shared<Button>("de", [] {});
  auto c = std::make_shared<ProgressBar>();
  VBox box({a, b, c});
  box.place({10, 20, 800, 1000}, ctx);

  // Each row takes its natural height of 32 and the box's full width, and the next row starts 4
  // lower: 20 + 32 + 4 = 56, then 56 + 32 + 4 = 92.
  EXPECT_EQ(a->area(), (Rect{10, 20, 800, 32}));
  EXPECT_EQ(b->area(), (Rect{10, 56, 800, 32}));
  EXPECT_EQ(c->area(), (Rect{10, 92, 800, 32}));
  // Extra height stays empty below the last object.
  EXPECT_EQ(box.naturalSize(ctx).y, 32 * 3 + 4 * 2);
}

TEST(Layout, HBoxPlacesNaturalWidthsFromTheLeft) {
  auto ctx = context();
  auto a = std::make_shared<Label>("abcd");  // 28 + 16
  auto b = std::make_shared<Hyperlink>("xy", "https://example.org");  // 14 + 16
  HBox box({a, b});
  box.place({0, 0, 900, 40}, ctx);
  // Widths are natural, 28 + 16 = 44 and 14 + 16 = 30, while heights take the box's full 40; the
  // second starts at 44 + 4 = 48, and the box's natural width is 44 + 4 + 30 = 78.
  EXPECT_EQ(a->area(), (Rect{0, 0, 44, 40}));
  EXPECT_EQ(b->area(), (Rect{48, 0, 30, 40}));
  EXPECT_EQ(box.naturalSize(ctx), (Vec{78, 32}));
}

TEST(Layout, BorderWithOnlyACentreGivesItTheWholeArea) {
  auto ctx = context();
  auto centre = std::make_shared<Label>("x");
  // Null edges take no room, so the centre alone receives the placed area unchanged.
  Border border(nullptr, nullptr, nullptr, nullptr, centre);
  border.place({5, 6, 300, 200}, ctx);
  EXPECT_EQ(centre->area(), (Rect{5, 6, 300, 200}));
  EXPECT_EQ(border.naturalSize(ctx), centre->naturalSize(ctx));
}

TEST(Layout, FooterSitsBelowTheRowsAtTheLeftWhateverTheWindowSize) {
  auto ctx = context();
  std::vector<WidgetPtr> rows;
  for (int i = 0; i < 9; ++i) rows.push_back(std::make_shared<Label>("row"));
  auto notice = std::make_shared<Label>("notice", Align::Center, true);
  auto link = std::make_shared<Hyperlink>("link", "https://example.org");
  auto footer = std::make_shared<Border>(nullptr, nullptr, nullptr, nullptr,
                                         std::make_shared<HBox>(std::vector<WidgetPtr>{notice, link}));
  auto column = std::make_shared<VBox>(rows);
  VBox content({column, footer});

  // Two window sizes show that the footer's place depends only on the rows above it, not on the
  // window's width or height.
  for (Rect window : {Rect{0, 0, 800, 400}, Rect{0, 0, 1600, 1200}}) {
    content.place(window, ctx);
    float lastRowBottom = rows.back()->area().y + rows.back()->area().h;
    EXPECT_EQ(notice->area().y, lastRowBottom + 4);
    EXPECT_EQ(notice->area().x, 0);
    EXPECT_EQ(notice->area().w, notice->naturalSize(ctx).x);
    // The notice starts at x 0, so the link's x is the notice's natural width plus one padding of
    // 4.
    EXPECT_EQ(link->area().x, notice->area().w + 4);
    EXPECT_EQ(rows.front()->area().w, window.w);
    EXPECT_EQ(rows.front()->area().h, 32);
  }
}

TEST(Layout, WindowContentHasTheInnerPaddingAroundIt) {
  auto ctx = context();
  EXPECT_EQ(contentArea({0, 0, 800, 400}, ctx), (Rect{8, 8, 784, 384}));
  // The content is inset by innerPadding on every side; a window narrower than twice that gives 10
  // - 16, which ends as a width and height of 0. windowSizeFor adds the same 8 on each side: 100 +
  // 16 = 116.
  EXPECT_EQ(contentArea({10, 20, 10, 10}, ctx), (Rect{18, 28, 0, 0}));
  EXPECT_EQ(windowSizeFor({100, 50}, ctx), (Vec{116, 66}));
}

// The main window's nine rows and footer, laid out with the default theme's
// sizes and a text height of the text size, fit its 800 by 400 units at 1x
// and 2x, inside the padding.
TEST(Layout, NineRowsAndFooterFitTheMainWindowAtEveryScale) {
  struct TextOfHeight : TextMeasurer {
    float height;
    explicit TextOfHeight(float h) : height(h) {}
    // Each character is half as wide as the text is high, and a line is exactly one text height
    // tall, so the theme's text size scales like every other size.
    Vec measure(std::string_view text, TextStyle) const override {
      return {float(text.size()) * height / 2, height};
    }
  };
  const Theme& theme = defaultTheme();
  for (float scale : {1.0f, 2.0f}) {
    TextOfHeight text(theme.Size(sizeName::text) * scale);
    LayoutContext ctx{.padding = theme.Size(sizeName::padding) * scale,
                      .innerPadding = theme.Size(sizeName::innerPadding) * scale,
                      .text = &text};
    std::vector<WidgetPtr> rows;
    for (int i = 0; i < 9; ++i)
      rows.push_back(i % 2 ? WidgetPtr(std::make_shared<Button>("b", [] {}))
                           : WidgetPtr(std::make_shared<Label>("l")));
    auto column = std::make_shared<VBox>(rows);
    auto footer = std::make_shared<Label>("footer");
    VBox content({column, footer});
    Rect window{0, 0, 800 * scale, 400 * scale};
    Rect area = contentArea(window, ctx);
    content.place(area, ctx);
    EXPECT_GT(ctx.padding, 0) << scale;
    EXPECT_GT(area.x, 0) << scale;
    EXPECT_EQ(rows.front()->area().y, area.y) << scale;
    EXPECT_EQ(rows[1]->area().y, rows[0]->area().y + rows[0]->area().h + ctx.padding) << scale;
    EXPECT_LE(footer->area().y + footer->area().h, area.y + area.h) << scale;
    // The content's natural size, padded back out into a window, must still fit inside the
    // window's scaled height.
    EXPECT_LE(windowSizeFor(content.naturalSize(ctx), ctx).y, window.h) << scale;
  }
}
