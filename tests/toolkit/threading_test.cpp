// Widgets and dialogs changed from worker threads while the event thread runs.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "loop_fixture.h"
#include "toolkit/containers.h"
#include "toolkit/dialogs.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

using namespace toolkit;

// Setters called on workers are applied on the event thread in call order, so once the workers are
// joined, loop.call sees every worker's last change and then the main thread's own.
TEST(Threading, SettersFromWorkersReachTheEventThreadInOrder) {
  EventThread loop;
  auto label = std::make_shared<Label>("start");
  auto button = std::make_shared<Button>("go", [] {});
  auto bar = std::make_shared<ProgressBar>();

  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&, w] {
      // Step 200 is even, so each worker ends with enable and a value of 200 / 200 = 1.0; the
      // disable after the joins must therefore come later for the last check to hold.
      for (int i = 0; i <= 200; ++i) {
        bar->setValue(i / 200.0);
        label->setText("worker " + std::to_string(w) + " step " + std::to_string(i));
        if (i % 2) button->disable(); else button->enable();
      }
    });
  }
  for (auto& t : workers) t.join();
  // Each worker's last change wins over its own earlier ones.
  button->setText("done");
  button->disable();

  auto state = loop.call([&] {
    return std::make_tuple(bar->value(), label->text(), button->text(), button->disabled());
  });
  EXPECT_EQ(std::get<0>(state), 1.0);
  EXPECT_TRUE(std::get<1>(state).ends_with("step 200")) << std::get<1>(state);
  EXPECT_EQ(std::get<2>(state), "done");
  EXPECT_TRUE(std::get<3>(state));
}

TEST(Threading, ADisabledButtonIgnoresTapsUntilEnabled) {
  EventThread loop;
  int taps = 0;
  auto button = std::make_shared<Button>("go", [&] { ++taps; });
  button->disable();
  // The taps run on the event thread, after the disable posted before them has been applied.
  loop.call([&] { button->tap(); return 0; });
  EXPECT_EQ(taps, 0);
  button->enable();
  loop.call([&] { button->tap(); button->tap(); return 0; });
  EXPECT_EQ(taps, 2);
}

TEST(Threading, DialogsFromWorkersStackNewestOnTop) {
  EventThread loop;
  // The window is made on the event thread; the dialogs below come from three workers, each joined
  // before the next starts, which fixes the order they stack in.
  auto window = loop.call([] { return Window::create("w"); });

  std::shared_ptr<CustomDialog> first, second;
  std::thread([&] { first = showError("first", window); }).join();
  std::thread([&] { second = showInformation("提示", "second", window); }).join();
  // A dialog built on a worker, with content made there too.
  std::thread([&] {
    auto content = std::make_shared<VBox>(std::vector<WidgetPtr>{
        std::make_shared<Label>("row"), std::make_shared<Button>("copy", [] {})});
    content->resize({500, 600});
    std::make_shared<CustomDialog>("上传成功", "关闭", content, window)->show();
  }).join();

  auto titles = loop.call([&] {
    std::vector<std::string> t;
    for (auto& d : window->dialogs()) t.push_back(d->title());
    return t;
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"Error", "提示", "上传成功"}));
  EXPECT_EQ(first->dismissText(), "OK");

  // Closing the middle one leaves the others in their order.
  second->dismiss();
  titles = loop.call([&] {
    std::vector<std::string> t;
    for (auto& d : window->dialogs()) t.push_back(d->title());
    return t;
  });
  EXPECT_EQ(titles, (std::vector<std::string>{"Error", "上传成功"}));
}
