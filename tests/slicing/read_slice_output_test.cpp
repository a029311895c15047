// The segmenter output reader against small fake segmenters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/log.h"
#include "slicing/read_slice_output.h"
#include "slicing/tool_copy.h"
#include "support.h"

namespace {

// JobOutcome is extended with the number of times onDone was called and whether the tool copy's
// folder still existed after the reader returned.
struct ReaderRun : JobOutcome {
  int doneCalls = 0;
  bool toolDirLeft = true;
};

// One segment is reused for every file of a job that plays. Tests that truncate it or change a
// byte depend on it holding at least three 188-byte packets.
const std::string h264AndAac = tsSegment({{0x1B, ""}, {0x0F, ""}}, 3);

// The playlist lists 00000000.ts through 00000002.ts and ends with EXT-X-ENDLIST, matching the
// files makeSoundJob writes.
const std::string threeSegments =
    "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:5.0,\n00000000.ts\n#EXTINF:5.0,\n00000001.ts\n"
    "#EXTINF:2.0,\n00000002.ts\n#EXT-X-ENDLIST\n";

// A job folder holding a package that plays, as the segmenter leaves it.
std::string makeSoundJob(const std::string& name) {
  // makeSoundJob writes the three segments and the playlist, so the package checks that run after
  // a clean end find a whole package.
  std::string dir = makeTestDir(name);
  for (const char* segment : {"00000000.ts", "00000001.ts", "00000002.ts"}) {
    writeFile(dir + "/" + segment, h264AndAac);
  }
  writeFile(dir + "/playlist.m3u8", threeSegments);
  return dir;
}

// The segmenter's line for a segment file of the job folder.
std::string opening(const std::string& dir, const std::string& name) {
  // readSliceOutput counts a segment only when the quoted path is dir plus the bare file name.
  // Tests make non-matching lines by passing a different dir.
  return "[hls @ 0x1] Opening '" + dir + "/" + name + "' for writing";
}

// A shell line that writes the text and a line feed (no ' or \\ in it).
std::string say(const std::string& text) { return "printf '%s\\n' \"" + text + "\"\n"; }

const std::string& soundJob() {
  // The static is built on the first call and then shared by every test that uses the default
  // jobDir. Its path contains a space.
  static const std::string dir = makeSoundJob("jobs/a b/7a1c");
  return dir;
}

// Runs the reader over a shell script that writes to its error stream.
ReaderRun runReader(const std::string& script, double segmentEstimate,
                    const std::string& jobDir = soundJob(), double progressBefore = 0) {
  JobWidgets widgets;
  // Starting the bar at a value other than zero shows that a failure sets it back to 0 and a
  // success sets it to 1.
  widgets.progress->setValue(progressBefore);
  // getFFmpegPath's own stderr output is captured and thrown away, so it never appears in run.log.
  testing::internal::CaptureStderr();
  slicing::ToolCopy tool = slicing::getFFmpegPath();
  testing::internal::GetCapturedStderr();

  // "exec >&2" sends the script's stdout to its error stream, so that every printf reaches the one
  // piped stream.
  platform::ChildProcess segmenter({"/bin/sh", "-c", "exec >&2\n" + script});
  platform::PipeResult pipe = segmenter.pipeStderr();
  EXPECT_EQ(segmenter.start(), "");

  int doneCalls = 0;
  // Capture lasts until readSliceOutput returns, so it takes in the reader's log and the "onDone"
  // line written by the callback.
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
  // The tool copy's folder is checked after the run, to show whether removeToolDir took it away.
  run.toolDirLeft = std::filesystem::exists(std::filesystem::path(tool.toolPath).parent_path());
  return run;
}

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  // Returns the last n entries, or the whole vector when it holds fewer than n.
  return {v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end()};
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Writes 2,000,000 bytes after the completion label, far more than a pipe holds. The shell can
// finish, and wait can return, only if the reader drains the segmenter once it stops reading
// lines.
const std::string longTail = "yes 'frame=  300 fps=0.0 q=-1.0 size=N/A' | head -c 2000000\n";

}  // namespace

// The log shows a line only for reading, and nothing after the completion line appears as a line.
// Opening segment n with an estimate of 3 logs n/3: segment 0 logs no value, segment 1 logs
// 0.333…, and segment 2 logs 0.666…. The playlist's .tmp file logs no value.
TEST(ReadSliceOutput, TurnsSegmentFilesIntoProgressAndReportsCompletionAfterACleanExit) {
  const std::string& job = soundJob();
  ReaderRun run = runReader("printf 'Press [q] to stop\\n'\n" + say(opening(job, "00000000.ts")) +
                                say(opening(job, "playlist.m3u8.tmp")) +
                                say(opening(job, "00000001.ts")) + say(opening(job, "00000002.ts")) + R"(
printf 'frame=  1\r[out#0/hls @ 0x2] video:1KiB\n'
printf '[out#0/hls @ 0x2] again\n'
)" + longTail, 3);

  // Each line read yields an echo of the line, then checkFFmpegCompletion's "line:" and "re"
  // entries.
  auto block = [](const std::string& line) {
    return std::vector<std::string>{"FFmpeg输出: " + line, "line: " + line, "re false"};
  };
  std::vector<std::string> expected;
  for (auto l : {std::string("Press [q] to stop"), opening(job, "00000000.ts"),
                 opening(job, "playlist.m3u8.tmp")}) {
    for (auto& e : block(l)) expected.push_back(e);
  }
  for (auto [l, p] : {std::pair{opening(job, "00000001.ts"), "0.3333333333333333"},
                      std::pair{opening(job, "00000002.ts"), "0.6666666666666666"}}) {
    auto b = block(l);
    // A progress value is logged between a line's echo and its completion check.
    b.insert(b.begin() + 1, p);
    for (auto& e : b) expected.push_back(e);
  }
  // The label counts even after a CR in the same line, so this whole line is the completion line.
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
  // The elapsed time shows seconds only when there is at least one, and then milliseconds. The job
  // folder is escaped for regex, so its '.' and other metacharacters match literally.
  EXPECT_TRUE(std::regex_match(
      run.dialogs[0].message,
      std::regex("✅ 视频切片完成！可以将切片直接上传云存储。\n总用时: ([1-9][0-9]*秒)?[0-9]+毫秒\n"
                 "存储位置：" +
                 std::regex_replace(soundJob(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"))))
      << run.dialogs[0].message;
  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_FALSE(run.toolDirLeft);
}

// The "Terminating thread" line carries the label, so reading stops there. Exit status 254 still
// turns the outcome into a failure.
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
  // The reason comes from the last output line, which was reached by draining after the label.
  EXPECT_EQ(run.dialogs, (std::vector<ShownDialog>{{"Error", "❌ 视频切片失败\nConversion failed!"}}));
  EXPECT_TRUE(run.uploadDisabled);
  EXPECT_EQ(run.progress, 0.0);  // the label line had filled the bar
  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_FALSE(run.toolDirLeft);
}

// Progress is the segment number over the estimate, capped at 1. An estimate of 26 gives 1/26 and
// 2/26, and an estimate of 1 gives 1 twice. Segment 0 and an estimate of 0 log nothing. None of
// the lines in others log a value: the input name, the metadata, a subfolder, a relative path and
// the .tmp file.
TEST(ReadSliceOutput, ProgressComesOnlyFromTheJobsSegmentsAndNeverPassesOne) {
  const std::string& job = soundJob();
  struct Case {
    double estimate;
    std::vector<std::string> valueLines;
    std::vector<double> shown;  // the bar's values while the job ran
  };
  const std::vector<Case> cases = {
      {26, {"0.038461538461538464", "0.07692307692307693"}, {1.0 / 26, 2.0 / 26}},
      {2, {"0.5", "1"}, {0.5, 1}},
      {1, {"1", "1"}, {1, 1}},
      // No duration found, or one of 100 hours and more.
      {0, {}, {}},
  };
  // Names that hold digits before ".ts" but are not segments of the job.
  const std::string others =
      say("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/match 0042.ts.mp4':") +
      say("    title           : rec_20240101.ts") + say(opening(job + "/x", "00000007.ts")) +
      say("[hls @ 0x1] Opening 'o/00000009.ts' for writing") +
      say(opening(job, "playlist.m3u8.tmp"));
  for (const Case& c : cases) {
    ReaderRun run = runReader(others + say(opening(job, "00000000.ts")) +
                                  say(opening(job, "00000001.ts")) + say(opening(job, "00000002.ts")),
                              c.estimate, job, 0.5);
    std::vector<std::string> values;
    for (const std::string& line : run.log) {
      // Value lines are taken to be those that start with a digit or '+'. The zero-estimate case
      // must produce neither.
      if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+')) {
        values.push_back(line);
      }
    }
    EXPECT_EQ(values, c.valueLines) << c.estimate;
    // The segmenter ended well without its label, and the package plays.
    EXPECT_EQ(tail(run.log, 4),
              (std::vector<std::string>{"视频切片完成", "Cleaned up FFmpeg temporary files.",
                                        "❌ 视频切片可能未正确完成", "onDone"}))
        << c.estimate;
    EXPECT_EQ(run.progress, 1.0);
    EXPECT_FALSE(run.uploadDisabled);
    ASSERT_EQ(run.dialogs.size(), 1u);
    EXPECT_EQ(run.dialogs[0].title, "完成");
    EXPECT_EQ(run.doneCalls, 1);
  }
}

TEST(ReadSliceOutput, ALineOver65535BytesStopsTheReadingButTheSegmenterIsStillDrained) {
  // A 65535-byte line fits, so the label is read. That gives 9 entries: three for the x line,
  // three for the label, then the completion, cleanup and onDone lines. At 65536 bytes the scan
  // stops, so only the completion, cleanup, unfinished warning and onDone lines are logged. The
  // segmenter is still drained in both cases.
  for (int length : {65535, 65536}) {
    ReaderRun run = runReader("head -c " + std::to_string(length) +
                                  " /dev/zero | tr '\\0' x\nprintf '\\n[out#0/hls @ 0x2] video\\n'\n" +
                                  longTail,
                              3);
    bool fits = length == 65535;
    EXPECT_EQ(run.log.size(), fits ? 9u : 4u) << length;
    EXPECT_EQ(contains(run.log, "❌ 视频切片可能未正确完成"), !fits) << length;
    // Without the label the package tells; this one plays.
    EXPECT_EQ(run.dialogs.size(), 1u) << length;
    EXPECT_FALSE(run.uploadDisabled) << length;
    EXPECT_EQ(run.doneCalls, 1);
  }
}

// Each case ends with the failure dialog, upload disabled, the bar at 0 and onDone called once.
// Without the label, the last opened segment is checked at the end, and its fault is reported
// before the playlist's. With an error status, the reason is the segmenter's last line, not a
// package check.
TEST(ReadSliceOutput, EveryFailureEmptiesTheBarAndTakesBackOnlyAnEmptyJobFolder) {
  const std::string completes = R"(
printf "[hls @ 0x1] Opening 'j/00000001.ts' for writing\n"
printf '[out#0/hls @ 0x2] video:1KiB\n'
)";
  const std::string fails = completes + "printf 'Conversion failed!\\n'\nexit 1\n";
  const std::string cleaned = "Cleaned up FFmpeg temporary files.";
  const std::string unfinished = "❌ 视频切片可能未正确完成";
  struct Case {
    std::string name, script;  // "JOB" in the script stands for the job folder
    std::map<std::string, std::string> files;  // in the job folder before
    std::vector<std::string> logTail;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"clean end, nothing written", completes, {},
       {cleaned, "切片不完整: 缺少 playlist.m3u8", "onDone"}, "缺少 playlist.m3u8"},
      {"clean end on a full disk", completes,
       {{"00000000.ts", std::string(4096, 'G')}, {"00000001.ts", ""}, {"playlist.m3u8", ""}},
       {cleaned, "切片不完整: playlist.m3u8 是空的", "onDone"}, "playlist.m3u8 是空的"},
      {"clean end, listed segment empty", completes,
       {{"00000000.ts", ""},
        {"playlist.m3u8", "#EXTM3U\n#EXTINF:5.0,\n00000000.ts\n#EXT-X-ENDLIST\n"}},
       {cleaned, "切片不完整: 切片 00000000.ts 是空的", "onDone"}, "切片 00000000.ts 是空的"},
      {"clean end without the label, nothing written", say(opening("JOB", "00000000.ts")), {},
       {cleaned, unfinished, "切片不完整: 缺少切片 00000000.ts", "onDone"}, "缺少切片 00000000.ts"},
      {"clean end without the label or any output line", "", {},
       {cleaned, unfinished, "切片不完整: 缺少 playlist.m3u8", "onDone"}, "缺少 playlist.m3u8"},
      {"clean end without the label, the last segment cut",
       say(opening("JOB", "00000000.ts")) + say(opening("JOB", "00000001.ts")),
       {{"00000000.ts", h264AndAac},
        {"00000001.ts", h264AndAac.substr(0, 300)},
        {"playlist.m3u8", threeSegments}},
       {cleaned, unfinished, "切片不完整: 切片 00000001.ts 不完整：300 字节不是 188 字节的整数倍", "onDone"},
       "切片 00000001.ts 不完整：300 字节不是 188 字节的整数倍"},
      {"error status, nothing written", fails, {},
       {cleaned, "cmd.Wait()失败: exit status 1", "onDone"}, "Conversion failed!"},
      {"error status, a segment written", fails, {{"00000000.ts", "G"}},
       {cleaned, "cmd.Wait()失败: exit status 1", "onDone"}, "Conversion failed!"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = makeTestDir("failed jobs/" + std::to_string(n++));
    for (const auto& [name, bytes] : c.files) writeFile(dir + "/" + name, bytes);

    // Each "JOB" in the script is replaced with this case's own folder.
    ReaderRun run = runReader(std::regex_replace(c.script, std::regex("JOB"), dir), 3, dir, 0.5);

    EXPECT_EQ(tail(run.log, c.logTail.size()), c.logTail) << c.name;
    EXPECT_FALSE(contains(run.log, "视频切片完成")) << c.name;
    EXPECT_EQ(run.dialogs, (std::vector<ShownDialog>{{"Error", "❌ 视频切片失败\n" + c.reason}}))
        << c.name;
    EXPECT_TRUE(run.uploadDisabled) << c.name;
    EXPECT_EQ(run.progress, 0.0) << c.name;
    EXPECT_EQ(run.doneCalls, 1) << c.name;
    // The segmenter's files stay, however broken; an empty folder goes.
    EXPECT_EQ(std::filesystem::exists(dir), !c.files.empty()) << c.name;
    // Files left in the folder keep their bytes exactly as written.
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(readFile(dir + "/" + name), bytes) << c.name;
  }
}

// A fault in 00000001.ts is found when the segmenter opens 00000002.ts: it is logged right after
// that line's echo and before its 2/3 value. Reading then goes on, and the fault becomes the
// reason in the dialog.
TEST(ReadSliceOutput, EachSegmentIsCheckedWhenTheNextOneOpens) {
  std::string wrongSync = h264AndAac;
  // Byte 376 (2 × 188) begins the third packet, so the fault names packet 3. The short case has
  // 188 × 3 + 20 = 584 bytes.
  wrongSync[188 * 2] = 0x00;
  struct Case {
    std::string name, segment1, fault;
  };
  const std::vector<Case> cases = {
      {"whole", h264AndAac, ""},
      {"size not a multiple of 188", h264AndAac.substr(0, 188 * 3 + 20),
       "切片 00000001.ts 不完整：584 字节不是 188 字节的整数倍"},
      {"wrong sync byte in the middle", wrongSync,
       "切片 00000001.ts 不完整：第 3 个包不以同步字节 0x47 开头"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = makeSoundJob("checked jobs/" + std::to_string(n++));
    writeFile(dir + "/00000001.ts", c.segment1);
    const std::string openingLast = opening(dir, "00000002.ts");
    ReaderRun run = runReader(say(opening(dir, "00000000.ts")) + say(opening(dir, "00000001.ts")) +
                                  say(openingLast) + say("[out#0/hls @ 0x2] video:1KiB"),
                              3, dir);

    // Found as the segmenter opened the segment after it, before the end.
    auto at = std::find(run.log.begin(), run.log.end(), "FFmpeg输出: " + openingLast);
    ASSERT_NE(at, run.log.end()) << c.name;
    if (c.fault.empty()) {
      EXPECT_FALSE(std::any_of(run.log.begin(), run.log.end(),
                               [](const std::string& l) { return l.starts_with("切片不完整"); }));
      EXPECT_EQ(run.dialogs.size(), 1u);
      EXPECT_FALSE(run.uploadDisabled);
      continue;
    }
    ASSERT_LT(at + 2, run.log.end());
    EXPECT_EQ(*(at + 1), "切片不完整: " + c.fault) << c.name;
    EXPECT_EQ(*(at + 2), "0.6666666666666666") << c.name;
    // The log's last entries are the cleanup and onDone lines, with no completion line before the
    // failure.
    EXPECT_EQ(tail(run.log, 2), (std::vector<std::string>{"Cleaned up FFmpeg temporary files.", "onDone"}))
        << c.name;
    EXPECT_EQ(run.dialogs, (std::vector<ShownDialog>{{"Error", "❌ 视频切片失败\n" + c.fault}})) << c.name;
    EXPECT_TRUE(run.uploadDisabled) << c.name;
    EXPECT_EQ(run.progress, 0.0) << c.name;
  }
}

// The muxer's warning names vp9 for stream 0, so the first segment's check refuses the job by
// codec, even though the label arrives and the exit is clean.
TEST(ReadSliceOutput, AFirstSegmentWhoseStreamsNoPlayerDecodesIsRefusedByItsCodec) {
  std::string dir = makeTestDir("vp9 job");
  writeFile(dir + "/00000000.ts", tsSegment({{0x06, ""}, {0x0F, ""}}, 3));
  writeFile(dir + "/00000001.ts", tsSegment({{0x06, ""}, {0x0F, ""}}, 3));
  writeFile(dir + "/playlist.m3u8",
            "#EXTM3U\n#EXTINF:5.0,\n00000000.ts\n#EXTINF:1.0,\n00000001.ts\n#EXT-X-ENDLIST\n");
  const std::string warning =
      "[mpegts @ 0x29fed740] Stream 0, codec vp9, is muxed as a private data stream and may not be "
      "recognized upon reading.";
  ReaderRun run = runReader(say(warning) + say(opening(dir, "00000000.ts")) +
                                say(opening(dir, "00000001.ts")) + say("[out#0/hls @ 0x2] video:1KiB"),
                            2, dir);
  const std::string reason =
      "不支持的编码 vp9：播放器无法解码。可用的编码：视频 H.264、HEVC、MPEG-4，音频 AAC、MP3、AC-3、Opus";
  EXPECT_TRUE(contains(run.log, "切片不完整: " + reason));
  EXPECT_EQ(run.dialogs, (std::vector<ShownDialog>{{"Error", "❌ 视频切片失败\n" + reason}}));
  EXPECT_TRUE(run.uploadDisabled);
  EXPECT_EQ(run.progress, 0.0);
  EXPECT_EQ(run.doneCalls, 1);
}
