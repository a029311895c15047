// The order of keyboard focus among the items of one layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/focus.h"

using namespace toolkit;

TEST(FocusChain, TabAndShiftTabGoRoundTheFocusableItemsInDrawingOrder) {
  // The main window: three buttons, a disabled one, a link.
  const char items[] = "abcde";
  const bool focusable[] = {true, true, true, false, true};
  struct Case {
    std::vector<int> steps;
    char focused;
  } cases[] = {
      {{1}, 'a'},          {{-1}, 'e'},       {{1, 1, 1}, 'c'},
      {{1, 1, 1, 1}, 'e'},  // the disabled one is passed over
      {{1, 1, 1, 1, 1}, 'a'},
      {{1, -1}, 'e'},      {{-1, -1}, 'c'},
  };
  for (const Case& c : cases) {
    FocusChain chain;
    for (int step : c.steps) {
      chain.beginFrame();
      for (int i = 0; i < 5; ++i) chain.add(&items[i], focusable[i]);
      chain.move(step);
    }
    ASSERT_NE(chain.focused(), nullptr);
    EXPECT_EQ(*static_cast<const char*>(chain.focused()), c.focused) << c.steps.size();
    EXPECT_TRUE(chain.visible());
  }
}

TEST(FocusChain, ADialogStartsOnItsFirstButtonWithoutShowingIt) {
  const char copy = 'c', dismiss = 'd';
  FocusChain chain;
  chain.beginFrame();
  EXPECT_FALSE(chain.add(&copy, true));
  EXPECT_FALSE(chain.add(&dismiss, true));
  chain.focusFirstIfNone();
  EXPECT_EQ(chain.focused(), &copy);
  EXPECT_FALSE(chain.visible());

  chain.beginFrame();
  EXPECT_TRUE(chain.add(&copy, true));
  EXPECT_FALSE(chain.add(&dismiss, true));
  chain.move(1);
  chain.focusFirstIfNone();  // keeps a focus that is there
  EXPECT_EQ(chain.focused(), &dismiss);

  // A focused item that can no longer take the focus gives it up.
  chain.beginFrame();
  chain.add(&copy, true);
  EXPECT_FALSE(chain.add(&dismiss, false));
  chain.focusFirstIfNone();
  EXPECT_EQ(chain.focused(), &copy);
}
