// The segmenter output reader against small fake segmenters.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/log.h"
#include "slicing/read_slice_output.h"
#include "slicing/tool_copy.h"
#include "support.h"

namespace {

struct ReaderRun : JobOutcome {
  int doneCalls = 0;
  bool toolDirLeft = true;
};

// A job folder holding a package that plays, as the segmenter leaves it.
std::string makeSoundJob(const std::string& name) {
  std::string dir = makeTestDir(name);
  writeFile(dir + "/00000000.ts", std::string(188, 'G'));
  writeFile(dir + "/00000001.ts", std::string(188, 'G'));
  writeFile(dir + "/playlist.m3u8",
            "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:5.0,\n00000000.ts\n#EXTINF:1.0,\n"
            "00000001.ts\n#EXT-X-ENDLIST\n");
  return dir;
}

const std::string& soundJob() {
  static const std::string dir = makeSoundJob("jobs/a b/7a1c");
  return dir;
}

// Runs the reader over a shell script that writes to its error stream.
ReaderRun runReader(const std::string& script, double segmentEstimate,
                    const std::string& jobDir = soundJob(), double progressBefore = 0) {
  JobWidgets widgets;
  widgets.progress->setValue(progressBefore);
  testing::internal::CaptureStderr();
  slicing::ToolCopy tool = slicing::getFFmpegPath();
  testing::internal::GetCapturedStderr();

  platform::ChildProcess segmenter({"/bin/sh", "-c", "exec >&2\n" + script});
  platform::PipeResult pipe = segmenter.pipeStderr();
  EXPECT_EQ(segmenter.start(), "");

  int doneCalls = 0;
  testing::internal::CaptureStderr();
  slicing::readSliceOutput(platform::LineScanner(std::move(pipe.readEnd)), segmentEstimate,
                           widgets.progress, std::chrono::steady_clock::now(), jobDir,
                           widgets.window, widgets.upload, tool.removeToolDir,
                           std::move(segmenter), [&doneCalls] {
                             ++doneCalls;
                             platform::logLine("onDone");
                           });
  ReaderRun run{readOutcome(widgets, logLines(testing::internal::GetCapturedStderr())), 0, true};
  run.doneCalls = doneCalls;
  run.toolDirLeft = std::filesystem::exists(std::filesystem::path(tool.toolPath).parent_path());
  return run;
}

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  return {v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end()};
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

const std::string longTail = "yes 'frame=  300 fps=0.0 q=-1.0 size=N/A' | head -c 2000000\n";

}  // namespace

TEST(ReadSliceOutput, TurnsSegmentFilesIntoProgressAndReportsCompletionAfterACleanExit) {
  ReaderRun run = runReader(R"(
printf 'Press [q] to stop\n'
printf "[hls @ 0x1] Opening '/j/00000000.ts' for writing\n"
printf "[hls @ 0x1] Opening '/j/playlist.m3u8.tmp' for writing\n"
printf "[hls @ 0x1] Opening '/j/00000001.ts' for writing\n"
printf "[hls @ 0x1] Opening '/j/00000002.ts' for writing\n"
printf 'frame=  1\r[out#0/hls @ 0x2] video:1KiB\n'
printf '[out#0/hls @ 0x2] again\n'
)" + longTail, 3);

  auto block = [](const std::string& line) {
    return std::vector<std::string>{"FFmpeg输出: " + line, "line: " + line, "re false"};
  };
  std::vector<std::string> expected;
  for (auto l : {"Press [q] to stop", "[hls @ 0x1] Opening '/j/00000000.ts' for writing",
                 "[hls @ 0x1] Opening '/j/playlist.m3u8.tmp' for writing"}) {
    for (auto& e : block(l)) expected.push_back(e);
  }
  for (auto [l, p] : {std::pair{"[hls @ 0x1] Opening '/j/00000001.ts' for writing", "0.3333333333333333"},
                      std::pair{"[hls @ 0x1] Opening '/j/00000002.ts' for writing", "0.6666666666666666"}}) {
    auto b = block(l);
    b.insert(b.begin() + 1, p);
    for (auto& e : b) expected.push_back(e);
  }
  const std::string done = "frame=  1\r[out#0/hls @ 0x2] video:1KiB";
  for (auto e : {"FFmpeg输出: " + done, "line: " + done, std::string("re true"),
                 std::string("视频切片完成"), std::string("Cleaned up FFmpeg temporary files."),
                 std::string("onDone")}) {
    expected.push_back(e);
  }
  EXPECT_EQ(run.log, expected);  // nothing after the completion line is read as a line

  EXPECT_EQ(run.progress, 1.0);
  EXPECT_FALSE(run.uploadDisabled);
  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_EQ(run.dialogs[0].title, "完成");
  EXPECT_TRUE(std::regex_match(
      run.dialogs[0].message,
      std::regex("✅ 视频切片完成！可以将切片直接上传云存储。\n总用时: ([1-9][0-9]*秒)?[0-9]+毫秒\n"
                 "存储位置：" +
                 std::regex_replace(soundJob(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"))))
      << run.dialogs[0].message;
  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_FALSE(run.toolDirLeft);
}

TEST(ReadSliceOutput, AnErrorStatusIsReportedAsAFailureEvenAfterTheOutputsLabel) {
  ReaderRun run = runReader(R"(
printf "[hls @ 0x1] Opening '/j/00000000.ts' for writing\n"
printf '[out#0/hls @ 0x2] Terminating thread with return code -2 (No such file or directory)\n'
printf "[hls @ 0x1] Failed to open file '/j/00000000.ts'\n"
printf 'frame=  126 fps=0.0 speed=1x    \nConversion failed!\n'
exit 254
)", 3);
  EXPECT_EQ(tail(run.log, 5),
            (std::vector<std::string>{
                "line: [out#0/hls @ 0x2] Terminating thread with return code -2 (No such file or "
                "directory)",
                "re true", "Cleaned up FFmpeg temporary files.", "cmd.Wait()失败: exit status 254",
                "onDone"}));
  EXPECT_FALSE(contains(run.log, "视频切片完成"));
  EXPECT_EQ(run.dialogs, (std::vector<ShownDialog>{{"Error", "❌ 视频切片失败\nConversion failed!"}}));
  EXPECT_TRUE(run.uploadDisabled);
  EXPECT_EQ(run.progress, 0.0);  // the label line had filled the bar
  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_FALSE(run.toolDirLeft);
}

TEST(ReadSliceOutput, ProgressIsTheSegmentOverTheEstimateUnclampedAndAnEndWithoutLabelIsLogged) {
  struct Case {
    double estimate;
    std::string valueLine;
    double progress;
  };
  const std::vector<Case> cases = {
      {26, "0.07692307692307693", 2.0 / 26},
      {1, "2", 2},
      {0, "+Inf", INFINITY},
  };
  for (const Case& c : cases) {
    ReaderRun run = runReader("printf \"[hls @ 0x1] Opening 'o/00000002.ts' for writing\\n\"\n",
                              c.estimate);
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "FFmpeg输出: [hls @ 0x1] Opening 'o/00000002.ts' for writing", c.valueLine,
                           "line: [hls @ 0x1] Opening 'o/00000002.ts' for writing", "re false",
                           "Cleaned up FFmpeg temporary files.", "❌ 视频切片可能未正确完成",
                           "onDone"}));
    EXPECT_EQ(run.progress, c.progress);
    EXPECT_TRUE(run.uploadDisabled);
    EXPECT_TRUE(run.dialogs.empty());
    EXPECT_EQ(run.doneCalls, 1);
  }
}

TEST(ReadSliceOutput, ALineOver65535BytesStopsTheReadingButTheSegmenterIsStillDrained) {
  for (int length : {65535, 65536}) {
    ReaderRun run = runReader("head -c " + std::to_string(length) +
                                  " /dev/zero | tr '\\0' x\nprintf '\\n[out#0/hls @ 0x2] video\\n'\n" +
                                  longTail,
                              3);
    bool fits = length == 65535;
    EXPECT_EQ(run.log.size(), fits ? 9u : 3u) << length;
    EXPECT_EQ(contains(run.log, "❌ 视频切片可能未正确完成"), !fits) << length;
    EXPECT_EQ(run.dialogs.size(), fits ? 1u : 0u) << length;
    EXPECT_EQ(run.uploadDisabled, !fits) << length;
    EXPECT_EQ(run.doneCalls, 1);
  }
}

TEST(ReadSliceOutput, EveryFailureEmptiesTheBarAndTakesBackOnlyAnEmptyJobFolder) {
  const std::string completes = R"(
printf "[hls @ 0x1] Opening 'j/00000001.ts' for writing\n"
printf '[out#0/hls @ 0x2] video:1KiB\n'
)";
  const std::string fails = completes + "printf 'Conversion failed!\\n'\nexit 1\n";
  struct Case {
    std::string name, script;
    std::map<std::string, std::string> files;  // in the job folder before
    std::string failureLog, reason;
  };
  const std::vector<Case> cases = {
      {"clean end, nothing written", completes, {}, "切片不完整: 缺少 playlist.m3u8",
       "缺少 playlist.m3u8"},
      {"clean end on a full disk", completes,
       {{"00000000.ts", std::string(4096, 'G')}, {"00000001.ts", ""}, {"playlist.m3u8", ""}},
       "切片不完整: playlist.m3u8 是空的", "playlist.m3u8 是空的"},
      {"clean end, listed segment empty", completes,
       {{"00000000.ts", ""},
        {"playlist.m3u8", "#EXTM3U\n#EXTINF:5.0,\n00000000.ts\n#EXT-X-ENDLIST\n"}},
       "切片不完整: 切片 00000000.ts 是空的", "切片 00000000.ts 是空的"},
      {"error status, nothing written", fails, {}, "cmd.Wait()失败: exit status 1",
       "Conversion failed!"},
      {"error status, a segment written", fails, {{"00000000.ts", "G"}},
       "cmd.Wait()失败: exit status 1", "Conversion failed!"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = makeTestDir("failed jobs/" + std::to_string(n++));
    for (const auto& [name, bytes] : c.files) writeFile(dir + "/" + name, bytes);

    ReaderRun run = runReader(c.script, 3, dir, 0.5);

    EXPECT_EQ(tail(run.log, 3), (std::vector<std::string>{"Cleaned up FFmpeg temporary files.",
                                                          c.failureLog, "onDone"}))
        << c.name;
    EXPECT_FALSE(contains(run.log, "视频切片完成")) << c.name;
    EXPECT_EQ(run.dialogs, (std::vector<ShownDialog>{{"Error", "❌ 视频切片失败\n" + c.reason}}))
        << c.name;
    EXPECT_TRUE(run.uploadDisabled) << c.name;
    EXPECT_EQ(run.progress, 0.0) << c.name;
    EXPECT_EQ(run.doneCalls, 1) << c.name;
    // The segmenter's files stay, however broken; an empty folder goes.
    EXPECT_EQ(std::filesystem::exists(dir), !c.files.empty()) << c.name;
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(readFile(dir + "/" + name), bytes) << c.name;
  }
}

TEST(ReadSliceOutput, AnEndWithoutTheLabelLeavesTheBarAndTheJobFolderAlone) {
  std::string dir = makeTestDir("unfinished job");
  ReaderRun run = runReader("printf \"[hls @ 0x1] Opening 'j/00000001.ts' for writing\\n\"\n", 4, dir);
  EXPECT_EQ(tail(run.log, 2), (std::vector<std::string>{"❌ 视频切片可能未正确完成", "onDone"}));
  EXPECT_EQ(run.progress, 0.25);
  EXPECT_TRUE(run.dialogs.empty());
  EXPECT_TRUE(std::filesystem::exists(dir));
}
