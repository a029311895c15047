// The slicing button's handler and its completion callback, with real widgets
// and a stand-in event thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "stand_in_controls.h"
#include "support.h"
#include "toolkit/widgets.h"

namespace fs = std::filesystem;

namespace {

// The slicing controls as the main window wires them.
struct MainWindowStandIn {
  // Declared before c, so the event thread exists when c's initializer creates the window on it,
  // and it is destroyed after c.
  EventThread loop;
  SliceControls c;

  MainWindowStandIn(const std::string& file, const std::string& dir)
      : c(makeSliceControls(loop.call([] { return toolkit::Window::create("Sliventa 视频切片上传工具"); }),
                            file, dir)) {}

  // A snapshot of everything the tests check, taken in one event-thread call so that the fields
  // agree with each other.
  struct State {
    bool pickFileDisabled, pickDirDisabled, sliceDisabled, uploadDisabled;
    std::string caption, sliceID, sliceDir;
    std::vector<ShownDialog> dialogs;
  };
  // Read on the event thread, after everything posted before has applied.
  State state() {
    return loop.call([&] {
      State s{c.pickFileButton->disabled(), c.pickDirButton->disabled(), (*c.sliceButton)->disabled(),
              (*c.uploadButton)->disabled(), (*c.sliceButton)->text(), *c.sliceID, *c.sliceDir, {}};
      for (const auto& d : c.mainWindow->dialogs()) s.dialogs.push_back(describeDialog(d));
      return s;
    });
  }
  // Taps the slicing button and returns what the tap wrote to standard output.
  std::string tap() {
    // The handler prints both label texts to standard output. The capture covers only the part of
    // the tap that runs inside this event-thread call.
    testing::internal::CaptureStdout();
    loop.call([&] {
      (*c.sliceButton)->tap();
      return 0;
    });
    return testing::internal::GetCapturedStdout();
  }
  // Idle means all three controls are enabled and the caption is back to '开始切片'. The upload state
  // is checked on its own, since it depends on the outcome.
  bool idle() {
    State s = state();
    return !s.pickFileDisabled && !s.pickDirDisabled && !s.sliceDisabled && s.caption == "开始切片";
  }
};

// A lowercase version-4 UUID: version nibble 4, variant nibble 8 to b.
const std::regex uuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

}  // namespace

TEST(SliceControls, ATapWithoutBothChoicesShowsTheErrorAndChangesNothing) {
  std::string video = makeTestDir("choices") + "/video.mp4";
  std::string out = makeTestDir("choices/out");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {fileLabelPrompt, dirLabelPrompt}, {video, dirLabelPrompt}, {fileLabelPrompt, out}};
  for (const auto& [file, dir] : cases) {
    MainWindowStandIn w(file, dir);
    // Both label texts are printed before the choices are checked.
    EXPECT_EQ(w.tap(), file + "\n" + dir + "\n");
    auto s = w.state();
    EXPECT_EQ(s.dialogs, (std::vector<ShownDialog>{{"Error", "请选择视频文件和输出路径"}}));
    EXPECT_TRUE(w.idle());
    EXPECT_TRUE(s.uploadDisabled);
    EXPECT_EQ(s.sliceID, "");
    EXPECT_EQ(s.sliceDir, "");
  }
  // No job folder is made when a choice is missing.
  EXPECT_TRUE(fs::is_empty(out));
}

TEST(SliceControls, AJobMakesItsFolderGoesBusyAndComesBackWithUploadEnabled) {
  std::string video = makeTestDir("two jobs/输入") + "/节目 一.mp4";
  makeVideo(video);
  std::string out = makeTestDir("two jobs/输出 目录");
  MainWindowStandIn w(video, out);
  (*w.c.uploadButton)->enable();  // as a finished earlier job leaves it

  std::vector<std::string> jobDirs;
  // The second job's folder text ends in "/": used as it stands.
  for (const std::string& dirText : {out, out + "/"}) {
    w.c.dirLabel->setText(dirText);
    EXPECT_EQ(w.tap(), video + "\n" + dirText + "\n");
    auto busy = w.state();
    EXPECT_TRUE(busy.pickFileDisabled && busy.pickDirDisabled && busy.sliceDisabled);
    EXPECT_EQ(busy.caption, "切片中...");
    EXPECT_TRUE(busy.uploadDisabled);  // no upload of a folder still being written
    EXPECT_TRUE(std::regex_match(busy.sliceID, uuidV4)) << busy.sliceID;
    // The job folder is the label text, '/', then the id, with no normalizing, so 'out/' gives
    // 'out//id'.
    EXPECT_EQ(busy.sliceDir, dirText + "/" + busy.sliceID);
    EXPECT_TRUE(fs::is_directory(busy.sliceDir));
    // umask(umask(0)) reads the current mask by setting it to 0 and putting it back. The folder is
    // made with 0755 less that mask.
    EXPECT_EQ(fs::status(busy.sliceDir).permissions() & fs::perms::all,
              fs::perms(0755) & ~fs::perms(umask(umask(0))));
    jobDirs.push_back(busy.sliceDir);

    // The callback's changes land on the event thread, so polling the idle state waits for them.
    ASSERT_TRUE(waitUntil([&] { return w.idle(); }));
    auto done = w.state();
    EXPECT_FALSE(done.uploadDisabled);
    EXPECT_EQ(done.dialogs.size(), jobDirs.size());
    EXPECT_EQ(done.dialogs.back().title, "完成");
    EXPECT_TRUE(fs::exists(busy.sliceDir + "/playlist.m3u8"));
    EXPECT_TRUE(fs::exists(busy.sliceDir + "/00000002.ts"));
    EXPECT_EQ(toolFolders(), std::vector<std::string>{});
  }
  EXPECT_NE(jobDirs[0], jobDirs[1]);
  EXPECT_NE(jobDirs[1].find("//"), std::string::npos);
  // Exactly two job folders exist; the doubled slash names the same parent.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 2);
  // The file choice survives both jobs.
  EXPECT_EQ(w.loop.call([&] { return w.c.fileLabel->text(); }), video);
}

TEST(SliceControls, AJobFolderThatCannotBeMadeLeavesTheControlsIdleAndStartsNothing) {
  std::string video = makeTestDir("no folder") + "/video.mp4";
  makeVideo(video);
  // The parent is never created, so making the job folder fails.
  std::string missing = privateTemp() + "/no folder/missing parent";
  MainWindowStandIn w(video, missing);
  (*w.c.uploadButton)->enable();
  w.tap();
  auto s = w.state();
  EXPECT_EQ(s.dialogs, (std::vector<ShownDialog>{{"Error", "建立随机目录出错！"}}));
  EXPECT_TRUE(w.idle());
  EXPECT_TRUE(s.uploadDisabled);  // sliceDir names a folder that does not exist
  EXPECT_TRUE(std::regex_match(s.sliceID, uuidV4));
  EXPECT_EQ(s.sliceDir, missing + "/" + s.sliceID);
  // Gives any wrongly started job time to unpack its tool before checking that none did.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST(SliceControls, AFailedJobAfterACompletedOneKeepsUploadDisabledWhenAnUploadEnds) {
  std::string folder = makeTestDir("failed after completed");
  std::string video = folder + "/video.mp4";
  makeVideo(video);
  std::string broken = folder + "/broken.mp4";
  writeFile(broken, "not a video at all");
  std::string out = makeTestDir("failed after completed/out");
  MainWindowStandIn w(video, out);

  w.tap();
  ASSERT_TRUE(waitUntil([&] { return w.idle(); }));
  EXPECT_FALSE(w.state().uploadDisabled);

  // A broken input for the second job, after the first job enabled upload.
  w.c.fileLabel->setText(broken);
  w.tap();
  ASSERT_TRUE(waitUntil([&] { return w.idle(); }));
  EXPECT_TRUE(w.state().uploadDisabled);
  // An upload of the earlier job that ends now must not offer the broken
  // job's folder.
  onUploadDone(w.c.uploadGate, *w.c.uploadButton);
  auto s = w.state();
  EXPECT_TRUE(s.uploadDisabled);
  // The upload button's caption is back to '上传' even though it stays disabled.
  EXPECT_EQ(w.loop.call([&] { return (*w.c.uploadButton)->text(); }), "上传");
}
