// Dialogs and the window they are open over.
#include <gtest/gtest.h>

#include <memory>

#include "loop_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/window.h"

using namespace toolkit;

TEST(Dialogs, OpenDialogsLeaveTheirWindowFreeToGo) {
  EventThread loop;
  auto window = loop.call([] { return Window::create("w"); });
  std::weak_ptr<Window> watched = window;
  std::weak_ptr<Dialog> dialog = showError("error", window);
  showInformation("提示", "information", window);
  std::make_shared<FileOpenDialog>([](auto, auto) {}, window)->show();
  showFolderOpen([](auto, auto) {}, window);
  ASSERT_EQ(loop.call([&] { return window->dialogs().size(); }), 4u);

  // Dropped on the event thread, as the window's owner would at exit: the
  // window and the dialogs it held go.
  loop.call([&] {
    window.reset();
    return 0;
  });
  EXPECT_TRUE(watched.expired());
  EXPECT_TRUE(dialog.expired());
}
