// Frames that meet new characters, in the real window with the held font
// (needs a display; bench/window_bench.py runs it under Xvfb). Prints one
// line per figure, each a list of samples in milliseconds:
//   known <ms...>     a frame whose text uses only glyphs already known
//   paste <ms...>     a frame that adds 3,000 new CJK characters at once
//                     (the n-th with 3,000 x n glyphs known)
//   one-new <ms...>   a frame that adds one new CJK character, with at
//                     least 10,000 glyphs known
// Each sample runs from the change until the frame showing it is on screen.
// Usage: glyph_bench [runs]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/my_theme.h"
#include "toolkit/app.h"
#include "toolkit/containers.h"
#include "toolkit/event_loop.h"
#include "toolkit/glyphs.h"
#include "toolkit/widgets.h"
#include "toolkit/window.h"

using Clock = std::chrono::steady_clock;

namespace {

std::string utf8(uint32_t cp) {
  std::string s;
  s += char(0xe0 | (cp >> 12));
  s += char(0x80 | ((cp >> 6) & 0x3f));
  s += char(0x80 | (cp & 0x3f));
  return s;
}

// Counts the frames that draw it.
class FrameProbe : public toolkit::Widget {
 public:
  toolkit::Vec naturalSize(const toolkit::LayoutContext&) const override { return {1, 1}; }
  void draw(const toolkit::LayoutContext&) override { frames.fetch_add(1); }
  std::atomic<int> frames{0};
};

// Runs fn on the event thread and waits until it has run.
void onEventThread(std::function<void()> fn) {
  std::atomic<bool> done{false};
  toolkit::postToEventThread([&] {
    fn();
    done = true;
  });
  while (!done) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Sets the label's text and waits until a frame with it has been drawn and
// swapped: the probe sees the frame, and work posted after it runs once the
// loop is back from the swap.
double frameMs(const std::shared_ptr<toolkit::Label>& label, const std::shared_ptr<FrameProbe>& probe,
               const std::string& text) {
  // Changes from other threads are paced at ten frames a second; start after a
  // quiet spell so that the pacing adds no wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  int before = probe->frames.load();
  auto start = Clock::now();
  label->setText(text);
  while (probe->frames.load() == before) std::this_thread::sleep_for(std::chrono::microseconds(50));
  onEventThread([] {});
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The held font has U+4E00 to U+9FA5: enough for six pastes and the rest.
  int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 6) : 5;
  toolkit::App& app = toolkit::App::create("sliventa-glyph-bench");
  app.setTheme(std::make_shared<MyTheme>());
  auto window = toolkit::Window::create("glyph bench");
  window->resize({800, 400});
  auto label = std::make_shared<toolkit::Label>("ready");
  auto probe = std::make_shared<FrameProbe>();
  auto box = std::make_shared<toolkit::VBox>(std::vector<toolkit::WidgetPtr>{label, probe});
  window->setContent(box);

  std::thread driver([&] {
    // Wait for the first frame.
    while (probe->frames.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    uint32_t next = 0x4e00;
    std::vector<double> known, oneNew, paste;
    for (int i = 0; i < runs; ++i) known.push_back(frameMs(label, probe, i % 2 ? "ready" : "readY"));

    for (int i = 0; i < runs; ++i) {
      std::string text;
      for (int k = 0; k < 3000; ++k) text += utf8(next++);
      paste.push_back(frameMs(label, probe, text));
    }
    // At least 10,000 known (the held font has all of U+4E00 to U+9FA5).
    if (next < 0x4e00 + 10000) {
      std::string more;
      while (next < 0x4e00 + 10000) more += utf8(next++);
      frameMs(label, probe, more);
    }
    frameMs(label, probe, "ready");
    for (int i = 0; i < runs; ++i) oneNew.push_back(frameMs(label, probe, "ready " + utf8(next++)));

    auto print = [](const char* name, const std::vector<double>& v) {
      std::printf("%s", name);
      for (double x : v) std::printf(" %.2f", x);
      std::printf("\n");
    };
    print("known", known);
    print("paste", paste);
    print("one-new", oneNew);
    std::fflush(stdout);
    window->close();
  });
  toolkit::RunResult r = window->showAndRun();
  driver.join();
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 1;
  }
  return 0;
}
