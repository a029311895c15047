// The upload controls and their interlock with the slicing, with real
// widgets on a stand-in event thread.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/upload_controls.h"
#include "support.h"

namespace {

const std::string keyPath = "6d1f0c2b-3a4e-4f5d-8b6c-7e8f9a0b1c2d";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(UploadGate, UploadIsOfferedOnlyWhileNoSlicingRunsAndTheLastOneCompleted) {
  // Events as the event thread sees them: "slice" a tap on "开始切片",
  // "complete" the slicing job enabling the button, "sliced" its completion
  // callback, "tap" a tap on "上传", "uploaded" an upload job's callback.
  struct Case {
    std::string events;
    std::string caption;
    bool enabled;
    int uploads = -1;  // uploads started, when the case counts them
  };
  const std::vector<Case> cases = {
      {"", "上传", false},
      {"slice complete sliced", "上传", true},
      {"slice sliced", "上传", false},
      {"slice complete sliced tap", "正在上传...", false},
      {"slice complete sliced tap uploaded", "上传", true},
      // An upload that ends while the next slicing job writes its folder.
      {"slice complete sliced tap slice uploaded", "上传", false},
      {"slice complete sliced tap slice uploaded complete sliced", "上传", true},
      // ... or after that job failed.
      {"slice complete sliced tap slice sliced uploaded", "上传", false},
      {"slice complete sliced slice sliced", "上传", false},
      {"slice complete sliced slice sliced slice complete sliced", "上传", true},
      // A slicing job that completes while an upload runs: the running
      // upload wins, and a tap meanwhile starts nothing.
      {"slice complete sliced tap slice complete sliced", "正在上传...", false, 1},
      {"slice complete sliced tap slice complete tap", "正在上传...", false, 1},
      {"slice complete sliced tap slice complete tap sliced", "正在上传...", false, 1},
      {"slice complete sliced tap slice complete sliced tap tap", "正在上传...", false, 1},
      {"slice complete sliced tap slice complete sliced uploaded", "上传", true, 1},
      {"slice complete sliced tap slice complete tap sliced uploaded", "上传", true, 1},
      {"slice complete sliced tap slice complete tap uploaded", "上传", true, 1},
      {"slice complete sliced tap slice complete tap uploaded sliced", "上传", true, 1},
      {"slice complete sliced tap slice complete sliced uploaded tap", "正在上传...", false, 2},
      {"slice complete sliced tap slice sliced uploaded tap", "上传", false, 1},
      // A tap between the job's enabling and its callback.
      {"slice complete tap sliced", "正在上传...", false, 1},
      {"slice complete tap sliced uploaded", "上传", true, 1},
  };
  EventThread loop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    auto state = loop.call([&] {
      UploadGate gate;
      int uploads = 0;
      // As onUploadTapped, without the job.
      toolkit::Button button("上传", [&] {
        button.setText("正在上传...");
        button.disable();
        if (noteUploadStarted(gate)) ++uploads;
      });
      button.disable();
      std::istringstream events(c.events);
      for (std::string event; events >> event;) {
        if (event == "slice") noteSliceStarted(gate, button);
        if (event == "complete") button.enable();
        if (event == "sliced") noteSliceEnded(gate, button);
        if (event == "tap") button.tap();
        if (event == "uploaded") noteUploadEnded(gate, button);
      }
      return std::make_tuple(button.text(), !button.disabled(), c.uploads < 0 ? -1 : uploads);
    });
    EXPECT_EQ(state, std::make_tuple(c.caption, c.enabled, c.uploads));
  }
}

TEST(UploadControls, ATapGoesBusyWithTheJobOfThatMomentAndTheJobsEndFreesTheButton) {
  JobWidgets widgets;
  auto button = std::make_shared<std::shared_ptr<toolkit::Button>>();
  auto controls = std::make_shared<const UploadControls>(
      UploadControls{button, std::make_shared<std::string>(makeTestDir("controls") + "/" + keyPath),
                     std::make_shared<std::string>(keyPath), widgets.progress, widgets.window});
  const UploadControls& c = *controls;
  // As the main window wires it: the button holds its handler, which reaches
  // the controls (and so the button) weakly.
  *button = std::make_shared<toolkit::Button>("上传", [weak = std::weak_ptr(controls)] {
    if (auto held = weak.lock()) onUploadTapped(*held);
  });
  c.gate->lastSliceSound = true;  // as a completed slicing job leaves it
  std::string tappedDir = *c.sliceDir;

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto atTap = widgets.loop.call([&] {
    (*button)->tap();
    // A slicing job started now changes the cells, not the running upload.
    *c.sliceDir = "/later/job";
    *c.sliceID = "later";
    return std::make_pair((*button)->text(), (*button)->disabled());
  });
  EXPECT_EQ(atTap, std::make_pair(std::string("正在上传..."), true));

  // The job folder does not exist, so the job ends at once.
  EXPECT_TRUE(waitUntil([&] {
    return widgets.loop.call([&] { return (*button)->text() == "上传" && !(*button)->disabled(); });
  }));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(testing::internal::GetCapturedStdout()),
            (std::vector<std::string>{"上传到Ucloud", "localPath: " + tappedDir, "keyPath: " + keyPath}));

  // The end of an upload also frees a button that a slicing job enabled.
  (*button)->setText("正在上传...");
  (*button)->enable();
  onUploadDone(c.gate, *button);
  EXPECT_EQ(widgets.loop.call([&] { return std::make_pair((*button)->text(), (*button)->disabled()); }),
            std::make_pair(std::string("上传"), false));
}
