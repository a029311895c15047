// The result dialog and its copy action, with real widgets on a stand-in
// event thread.
#include <gtest/gtest.h>

#include <thread>

#include "result_dialogs.h"
#include "support.h"
#include "upload/upload_result.h"

namespace {

const std::string keyPath = "0f6c2a1e-8d7b-4c3a-9e5f-1a2b3c4d5e6f";
const std::string address = "https://replay.kovrel.tv/replay/0f6c2a1e-8d7b-4c3a-9e5f-1a2b3c4d5e6f/playlist.m3u8";

}  // namespace

// Each case pairs a record with the dialog rows it must produce. Elapsed comes first in the rows,
// though it is the last field of the record. An empty record leaves its fields blank, as in
// "用时:秒", with no placeholder values filled in.
TEST(UploadResult, TheRowsShowTheRecordAndTheAddress) {
  struct Case {
    upload::UploadStats stats;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {{21, 0, "12.34 MB", "2.05 MB/s", "6.0251234"},
       {"Upload Stats:", "用时:6.0251234秒", "成功:21", "失败:0", "平均速度:2.05 MB/s", "总大小:12.34 MB",
        "回看地址: " + address, "复制地址"}},
      {{4, 0, "512.00 KB", "850.00 KB/s", "0.85"},
       {"Upload Stats:", "用时:0.85秒", "成功:4", "失败:0", "平均速度:850.00 KB/s", "总大小:512.00 KB",
        "回看地址: " + address, "复制地址"}},
      {{}, {"Upload Stats:", "用时:秒", "成功:0", "失败:0", "平均速度:", "总大小:", "回看地址: " + address, "复制地址"}},
  };
  // The cases expect the rows to hold `address`, so this first checks that playbackAddress builds
  // exactly that text from keyPath.
  EXPECT_EQ(upload::playbackAddress(keyPath), address);
  for (const Case& c : cases) {
    JobWidgets widgets;
    // The result is shown from a thread that is joined before the check, so showUploadResult must
    // not need to run on the event thread. The dialogs are then read on that thread through
    // loop.call.
    std::thread([&] { upload::showUploadResult(keyPath, widgets.window, c.stats); }).join();
    auto open = widgets.loop.call([&] { return openDialogs(widgets.window); });
    // Exactly one dialog is expected, compared as a whole: its title, dismiss label, rows and a
    // size of 500 by 600.
    EXPECT_EQ(open, (std::vector<OpenDialog>{{"上传成功", "关闭", c.rows, {500, 600}}}));
  }
}

// The open dialog must not keep the window alive. Once the only strong reference is dropped, the
// weak_ptr expires even though the result is still shown.
TEST(UploadResult, TheOpenResultLeavesTheWindowFreeToGo) {
  JobWidgets widgets;
  std::weak_ptr<toolkit::Window> watched = widgets.window;
  upload::showUploadResult(keyPath, widgets.window, {});
  ASSERT_EQ(widgets.loop.call([&] { return widgets.window->dialogs().size(); }), 1u);
  widgets.loop.call([&] {
    // The window is dropped on the event thread, so its destruction and its dialogs' teardown
    // happen where the widgets live.
    widgets.window.reset();
    return 0;
  });
  EXPECT_TRUE(watched.expired());
}

// Two copies in a row give two trace lines and two confirmations. The confirmations are added
// after the result dialog, so the list holds three dialogs. The misspelled "copyed" is expected
// verbatim.
TEST(UploadResult, EachCopyTracesTheAddressAndConfirmsOnTopOfTheResult) {
  JobWidgets widgets;
  upload::showUploadResult(keyPath, widgets.window, {});
  testing::internal::CaptureStdout();
  widgets.loop.call([&] {
    upload::copyPlaybackURL(address, widgets.window);
    upload::copyPlaybackURL(address, widgets.window);
    return 0;
  });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "copyed: " + address + "\ncopyed: " + address + "\n");
  auto open = widgets.loop.call([&] { return openDialogs(widgets.window); });
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[0].title, "上传成功");
  for (std::size_t i : {1, 2}) {
    EXPECT_EQ(open[i].title, "提示");
    EXPECT_EQ(open[i].dismiss, "OK");
    EXPECT_EQ(open[i].rows, std::vector<std::string>{"地址已复制到剪贴板!"});
  }
}
