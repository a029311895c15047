// Whole slicing jobs run by the held ffmpeg on small videos made here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "platform/log.h"
#include "platform/temp_dir.h"
#include "slicing/check_package.h"
#include "slicing/slice_video.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// Runs one job through runSliceJob and flags a job whose completion callback did not fire in time.
// The outcome is still returned, so the test's own checks report whatever the job did get to.
SliceJobRun runJob(const std::string& input, const std::string& jobDir) {
  SliceJobRun run = runSliceJob(input, jobDir);
  EXPECT_TRUE(run.ended);
  return run;
}

// The progress values logged, in order.
std::vector<std::string> valueLines(const std::vector<std::string>& log) {
  // Collects every line after the first one that starts with 'FFmpeg输出:', keeping only lines that
  // are wholly a plain decimal, an exponent form or +Inf. With no such starting line the search
  // begins at the end and the result is empty. For example, '3' logged before the reader's first
  // line is skipped, while '0.3333333333333333' after it is kept.
  std::vector<std::string> values;
  const std::regex number(R"(\+Inf|[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?)");
  // The estimate line comes before the reader's lines.
  auto reader = std::find_if(log.begin(), log.end(),
                             [](const std::string& l) { return l.starts_with("FFmpeg输出:"); });
  for (auto it = reader; it != log.end(); ++it) {
    if (std::regex_match(*it, number)) values.push_back(*it);
  }
  return values;
}

// The files the segmenter said it opened, as it named them.
std::vector<std::string> openedFiles(const std::vector<std::string>& log) {
  std::vector<std::string> files;
  // regex_match needs the whole line to fit. Group 1 is whatever sits between the quotes, so an
  // absolute path stays absolute and a bare name stays bare.
  const std::regex opening("FFmpeg输出: .*Opening '(.*)' for writing");
  std::smatch m;
  for (const auto& line : log) {
    if (std::regex_match(line, m, opening)) files.push_back(m[1]);
  }
  return files;
}

// The sorted names of a complete package for the twelve-second fixture, three segments and the
// playlist, matching runSliceJob's sorted listing.
const std::vector<std::string> package = {"00000000.ts", "00000001.ts", "00000002.ts",
                                          "playlist.m3u8"};

std::string completionPattern(const std::string& jobDir) {
  // Builds the full dialog text as a regex. The elapsed time is milliseconds, optionally after
  // whole seconds with no leading zero, such as '2秒15毫秒' or '840毫秒'. The job folder comes last
  // with every regex metacharacter backslash-escaped, since '$&' reinserts the matched character,
  // so a folder like 'a.b (1)' matches only itself.
  return "✅ 视频切片完成！可以将切片直接上传云存储。\n总用时: ([1-9][0-9]*秒)?[0-9]+毫秒\n存储位置：" +
         std::regex_replace(jobDir, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// Exact whole-line membership; a line that merely contains s does not count.
bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// The input and output folders hold spaces and non-ASCII text, so the job must pass paths through
// unchanged.
TEST(SliceVideo, CutsATwelveSecondVideoIntoThreeSegmentsWithProgressInThirds) {
  std::string input = makeTestDir("输入 视频") + "/节目 一.mp4";
  makeVideo(input);
  std::string jobDir = makeTestDir("输出 目录/9b2e4c1a-job");

  SliceJobRun run = runJob(input, jobDir);

  ASSERT_GE(run.log.size(), 6u);
  const std::regex toolPath("FFmpeg path: " + privateTemp() + "/ffmpeg[0-9]+/ffmpeg_linux");
  EXPECT_TRUE(std::regex_match(run.log[0], toolPath)) << run.log[0];
  EXPECT_EQ(run.log[1], "开始切割视频");
  EXPECT_TRUE(std::regex_match(run.log[2], toolPath)) << run.log[2];
  // The first and third lines name different folders, so the tool is placed in two separate
  // folders during one job, and one cleanup line comes before the duration estimate.
  EXPECT_NE(run.log[0], run.log[2]);
  EXPECT_EQ(std::vector<std::string>(run.log.begin() + 3, run.log.begin() + 6),
            (std::vector<std::string>{"Cleaned up FFmpeg temporary files.", "视频总时长12.000000", "3"}));
  // With three segments the reader logs two intermediate fractions, 1/3 and 2/3. The final 1.0 on
  // the bar is not among the logged values.
  EXPECT_EQ(valueLines(run.log),
            (std::vector<std::string>{"0.3333333333333333", "0.6666666666666666"}));
  EXPECT_TRUE(contains(run.log, "视频切片完成"));
  // Cleanup of the tool folders is logged before the completion callback runs, so onDone is the
  // very last line.
  EXPECT_EQ(std::vector<std::string>(run.log.end() - 2, run.log.end()),
            (std::vector<std::string>{"Cleaned up FFmpeg temporary files.", "onDone"}));

  EXPECT_EQ(run.progress, 1.0);
  EXPECT_FALSE(run.uploadDisabled);
  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_EQ(run.dialogs[0].title, "完成");
  EXPECT_TRUE(std::regex_match(run.dialogs[0].message, std::regex(completionPattern(jobDir))))
      << run.dialogs[0].message;

  // Nothing but the package is left in the job folder.
  EXPECT_EQ(run.files, package);
  std::string playlist = readFile(jobDir + "/playlist.m3u8");
  for (const auto& segment : {"\n00000000.ts\n", "\n00000001.ts\n", "\n00000002.ts\n", "#EXT-X-ENDLIST"}) {
    EXPECT_NE(playlist.find(segment), std::string::npos) << segment;
  }
  // No unpacked tool folder survives the job.
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST(SliceVideo, AVideoWithoutADurationIsStillCutAndItsBarWaitsForTheEnd) {
  std::string input = makeTestDir("no-duration") + "/video.mp4";
  makeVideoWithoutDuration(input);
  std::string jobDir = makeTestDir("no-duration/job");

  SliceJobRun run = runJob(input, jobDir);

  // The fixture's zeroed header durations read as 0 seconds, so the segment estimate is 0 and no
  // intermediate fractions are logged. The bar waits until completion sets 1.0, yet all three
  // segments are still cut.
  EXPECT_TRUE(contains(run.log, "视频总时长0.000000"));
  EXPECT_EQ(run.log[5], "0");
  EXPECT_EQ(valueLines(run.log), std::vector<std::string>{});
  EXPECT_EQ(run.progress, 1.0);
  EXPECT_FALSE(run.uploadDisabled);
  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_EQ(run.dialogs[0].title, "完成");
  EXPECT_EQ(run.files, package);
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST(SliceVideo, AFailingSegmenterIsReportedAndTheControlsComeBack) {
  std::string base = makeTestDir("failing");
  std::string video = base + "/video.mp4", corrupt = base + "/corrupt.mp4";
  makeVideo(video);
  writeFile(corrupt, "this is not a video\n");
  struct Case {
    std::string input, jobDir, lastWords;
    bool labelSeen;  // the segmenter's error line carries the output's label
  };
  // The corrupt file fails while its input is opened. The missing job folder fails only when
  // output is written, and its error line carries the output's label.
  const std::vector<Case> cases = {
      {corrupt, makeTestDir("failing/job"),
       "Error opening input files: Invalid data found when processing input", false},
      {video, base + "/missing job folder", "Conversion failed!", true},
  };
  for (const Case& c : cases) {
    SliceJobRun run = runJob(c.input, c.jobDir);
    EXPECT_EQ(contains(run.log, "re true"), c.labelSeen) << c.input;
    EXPECT_FALSE(contains(run.log, "视频切片完成"));
    // A hard failure logs neither the success line nor the 'may not be complete' warning.
    EXPECT_FALSE(contains(run.log, "❌ 视频切片可能未正确完成"));
    ASSERT_GE(run.log.size(), 3u);
    // The tail runs in this order: cleanup, then the nonzero exit of the waited process, then the
    // callback.
    EXPECT_EQ(run.log[run.log.size() - 3], "Cleaned up FFmpeg temporary files.");
    EXPECT_TRUE(std::regex_match(run.log[run.log.size() - 2],
                                 std::regex("cmd\\.Wait\\(\\)失败: exit status [0-9]+")))
        << run.log[run.log.size() - 2];
    EXPECT_EQ(run.log.back(), "onDone");
    // The dialog repeats the segmenter's last error line under the failure heading.
    EXPECT_EQ(run.dialogs, (std::vector<ShownDialog>{{"Error", "❌ 视频切片失败\n" + c.lastWords}}));
    EXPECT_TRUE(run.uploadDisabled);
    EXPECT_EQ(run.progress, 0.0);
    EXPECT_TRUE(run.files.empty());
    // The corrupt case's folder was made by makeTestDir and is removed because it stayed empty;
    // the other case's folder never existed.
    EXPECT_FALSE(fs::exists(c.jobDir)) << "an empty job folder is taken back";
    EXPECT_EQ(toolFolders(), std::vector<std::string>{});
  }
}

TEST(SliceVideo, FoldersWithPercentSignsOrDigitsBeforeTsHoldTheWholePackage) {
  std::string input = makeTestDir("folders") + "/video.mp4";
  makeVideo(input);
  struct Case {
    std::string folder;
    bool relative;  // the segmenter works in the job folder
    bool relativeInput = false;
  };
  // 'relative' marks folders that holdsMuxerPattern treats as patterns. For these the segmenter
  // runs in the job folder and names files bare. '50% off', 'x%%d', 'n%3v' and a folder with
  // digits before '.ts' keep absolute names. The last case pairs a pattern folder with an input
  // relative to the test's working directory, which the job must resolve before the segmenter
  // changes folder.
  const std::vector<Case> cases = {
      {"out%d 目录", true}, {"a%05d", true},     {"k%%%d", true},   {"v%v", true},
      {"w%%V", true},       {"50% off", false},  {"x%%d", false},   {"n%3v", false},
      {"out 7.ts dir", false}, {"r%d", true, true},
  };
  // A relative input path that names nothing once taken from the job folder.
  const std::string relativeInput = "relative-input-" + std::to_string(::getpid()) + "/video.mp4";
  fs::create_directories(fs::path(relativeInput).parent_path());
  platform::TempDir removeRelativeInput(fs::absolute(relativeInput).parent_path().string());
  makeVideo(relativeInput);
  for (const Case& c : cases) {
    std::string jobDir = makeTestDir("folders/" + c.folder + "/5d0c-job");

    SliceJobRun run = runJob(c.relativeInput ? relativeInput : input, jobDir);

    std::vector<std::string> opened = openedFiles(run.log);
    ASSERT_FALSE(opened.empty()) << c.folder;
    // The first opened name shows which way the segmenter was run.
    EXPECT_EQ(opened[0], (c.relative ? "" : jobDir + "/") + "00000000.ts") << c.folder;
    EXPECT_EQ(valueLines(run.log),
              (std::vector<std::string>{"0.3333333333333333", "0.6666666666666666"}))
        << c.folder;
    ASSERT_EQ(run.dialogs.size(), 1u) << c.folder;
    EXPECT_EQ(run.dialogs[0].title, "完成") << c.folder << ": " << run.dialogs[0].message;
    EXPECT_FALSE(run.uploadDisabled) << c.folder;
    EXPECT_EQ(run.files, package) << c.folder;
    // Besides holding the right names, the folder must pass the package check with an empty
    // report.
    EXPECT_EQ(slicing::checkPackage(jobDir), "") << c.folder;
  }
}

// A small tmpfs mounted for the length of a test; we run as root.
class SmallDisk {
 public:
  // Mounts a size-limited tmpfs over dir with the given mount flags. On failure it keeps the errno
  // text and mounts nothing; callers check this through error() to skip a test or drop a case.
  SmallDisk(const std::string& dir, const std::string& size, unsigned long flags = 0) : dir_(dir) {
    std::string options = "size=" + size;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    // Unmounts only what this object mounted. MNT_DETACH lets the unmount go ahead even while
    // files there are still open.
    if (error_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  // Not copyable, so a mount is undone once.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& error() const { return error_; }

 private:
  std::string dir_;
  std::string error_;
};

TEST(SliceVideo, AFullDiskIsAFailureThatKeepsWhatTheSegmenterWrote) {
  std::string input = makeTestDir("full disk") + "/video.mp4";
  makeVideo(input);
  std::string mountPoint = makeTestDir("full disk/64 KiB");
  // 64 KiB cannot hold the package, so the disk fills while the first segment is being written.
  SmallDisk disk(mountPoint, "64k");
  if (!disk.error().empty()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.error();
  std::string jobDir = makeTestDir("full disk/64 KiB/3f9e-job");

  SliceJobRun run = runJob(input, jobDir);

  // The segmenter itself ends well and names its finished output; the first
  // segment, cut where the disk ran full, is found when the second opens.
  EXPECT_TRUE(contains(run.log, "re true"));
  // A segment must be a whole number of 188-byte units. The byte count is matched as any digit
  // run, since how much fits depends on the filesystem.
  const std::string cut("切片 00000000\\.ts 不完整：[0-9]+ 字节不是 188 字节的整数倍");
  auto opening1 = std::find_if(run.log.begin(), run.log.end(), [](const std::string& l) {
    return l.starts_with("FFmpeg输出: ") && l.find("/00000001.ts' for writing") != std::string::npos;
  });
  // The line after the second segment's opening must exist before it is read.
  ASSERT_LT(opening1 + 1, run.log.end());
  EXPECT_TRUE(std::regex_match(*(opening1 + 1), std::regex("切片不完整: " + cut))) << *(opening1 + 1);
  EXPECT_EQ(std::vector<std::string>(run.log.end() - 2, run.log.end()),
            (std::vector<std::string>{"Cleaned up FFmpeg temporary files.", "onDone"}));
  EXPECT_FALSE(contains(run.log, "视频切片完成"));
  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_EQ(run.dialogs[0].title, "Error");
  EXPECT_TRUE(std::regex_match(run.dialogs[0].message, std::regex("❌ 视频切片失败\n" + cut)))
      << run.dialogs[0].message;
  EXPECT_TRUE(run.uploadDisabled);
  EXPECT_EQ(run.progress, 0.0);
  // The segmenter's files, truncated or not, stay in place on this failure, unlike the empty
  // folder of a failed start.
  EXPECT_EQ(run.files, package);
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST(SliceVideo, AJobStartsWithAnEmptyBar) {
  JobWidgets widgets;
  widgets.progress->setValue(1.0);  // where the previous job left it
  // A FIFO as the input holds the segmenter and the probe until the test has
  // looked at the bar.
  std::string input = makeTestDir("fifo") + "/video.mp4";
  // A FIFO, not a regular file: a blocking open for reading waits until a writer appears.
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0) << std::strerror(errno);
  std::string jobDir = makeTestDir("fifo/job");
  // Shared so that the callback's copy keeps the promise alive, whichever side finishes last.
  auto done = std::make_shared<std::promise<void>>();
  auto ended = done->get_future();
  // Captured only to keep the job's log off the console; the text is discarded below.
  testing::internal::CaptureStderr();
  // Runs on its own thread so that this thread stays free to open the FIFO's write end.
  std::thread job(slicing::sliceVideo, input, jobDir, widgets.progress, [done] { done->set_value(); },
                  widgets.upload, widgets.window);

  int writer = -1;
  EXPECT_TRUE(waitUntil([&] {
    // A nonblocking write-only open of a FIFO fails until some process has it open for reading, so
    // success shows that a reader is waiting.
    writer = ::open(input.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return writer >= 0;
  })) << "nobody opened the input";
  // A reader is stuck on the input, yet the bar already shows 0, so the job clears it before any
  // reading.
  EXPECT_EQ(readOutcome(widgets, {}).progress, 0.0);

  // Every reader of the FIFO now gets an empty input and gives up.
  EXPECT_TRUE(waitUntil([&] {
    // Closing the write end gives the current reader end-of-file. Reopening lets the next reader
    // past its open, until the completion callback fires.
    if (writer >= 0) ::close(writer);
    writer = ::open(input.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return ended.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  }));
  if (writer >= 0) ::close(writer);
  job.join();
  testing::internal::GetCapturedStderr();
  // The failed job leaves the bar at 0.
  EXPECT_EQ(readOutcome(widgets, {}).progress, 0.0);
}

TEST(SliceVideo, TheMuxerPatternsOfAFolderAreTheOnesFfmpegExpands) {
  // '%d' with optional width digits holds, but '%%d' does not. '%v' and '%V' hold even after '%%',
  // while width digits before 'v' do not. A lone '%' or other letters such as '%s' or '%D' do not
  // hold. '%%%d' holds through its final '%d'.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/out/a b/job", false}, {"/out%d/job", true},  {"/a%05d/job", true}, {"/a%123d", true},
      {"/50% off/job", false}, {"/x%%d/job", false},  {"/k%%%d", true},     {"/%", false},
      {"/p%s%x%D", false},     {"/v%v/job", true},    {"/V%V", true},       {"/w%%v", true},
      {"/n%3v", false},        {"%d", true},          {"d%", false},        {"", false},
  };
  for (const auto& [dir, holds] : cases) EXPECT_EQ(slicing::holdsMuxerPattern(dir), holds) << dir;
}

TEST(SliceVideo, OnlyCodecsAPlayerDecodesMakeAPackage) {
  const std::string unsupported =
      "：播放器无法解码。可用的编码：视频 H.264、HEVC、MPEG-4，音频 AAC、MP3、AC-3、Opus";
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast"};
  const std::vector<std::string> aac = {"-c:a", "aac"};
  struct Case {
    std::string name;
    std::vector<std::string> video, audio;
    std::string refusedCodec;  // empty: the package is made
  };
  // VP9 and AV1 are refused. H.264, HEVC and MPEG-4 Part 2 video and AAC, MP3, AC-3 and Opus audio
  // pass, alone or together. A still cover beside AAC is not refused as video.
  const std::vector<Case> cases = {
      {"VP9", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"}, {}, "vp9"},
      {"AV1 with AAC", {"-c:v", "libaom-av1", "-usage", "realtime", "-cpu-used", "8"}, aac, "av1"},
      {"H.264 with AAC", h264, aac, ""},
      {"HEVC with MP3", {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=none"},
       {"-c:a", "libmp3lame"}, ""},
      {"MPEG-4 Part 2 with AC-3", {"-c:v", "mpeg4"}, {"-c:a", "ac3"}, ""},
      {"H.264 with Opus", h264, {"-c:a", "libopus"}, ""},
      {"audio only", {}, aac, ""},
      {"AAC with a cover", {}, {}, ""},  // made below
      {"Opus only", {}, {"-c:a", "libopus"}, ""},
      {"video only", h264, {}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = makeTestDir("codecs/" + std::to_string(n++));
    std::string input = dir + "/" + c.name + ".mp4";
    if (c.name == "AAC with a cover") {
      // An MJPEG picture marked attached_pic next to two seconds of AAC.
      runFixtureFfmpeg({"-f", "lavfi", "-i", "sine=duration=2", "-f", "lavfi", "-i",
                        "color=red:size=64x64:duration=0.1", "-map", "0", "-map", "1", "-c:a", "aac",
                        "-c:v", "mjpeg", "-disposition:v", "attached_pic", "-frames:v", "1", input});
    } else {
      makeCodecVideo(input, c.video, c.audio);
    }
    std::string jobDir = makeTestDir("codecs/" + std::to_string(n) + "/job");

    SliceJobRun run = runJob(input, jobDir);

    ASSERT_EQ(run.dialogs.size(), 1u) << c.name;
    // The segmenter's files stay either way.
    EXPECT_EQ(run.files, (std::vector<std::string>{"00000000.ts", "playlist.m3u8"})) << c.name;
    if (c.refusedCodec.empty()) {
      EXPECT_EQ(run.dialogs[0].title, "完成") << c.name << ": " << run.dialogs[0].message;
      EXPECT_FALSE(run.uploadDisabled) << c.name;
      continue;
    }
    // A refusal names the codec as the job reports it, followed by the list of accepted codecs.
    EXPECT_EQ(run.dialogs[0], (ShownDialog{"Error", "❌ 视频切片失败\n不支持的编码 " + c.refusedCodec + unsupported}))
        << c.name;
    EXPECT_TRUE(run.uploadDisabled) << c.name;
    EXPECT_EQ(run.progress, 0.0) << c.name;
  }
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST(SliceVideo, ATemporaryFolderThatTakesNoCopyIsAFailureThatLeavesNothing) {
  std::string input = makeTestDir("no copy") + "/video.mp4";
  makeVideo(input);
  // Never created, so unpacking the tool fails at its first mkdir.
  std::string missing = privateTemp() + "/no copy/missing";
  std::string full = makeTestDir("no copy/full"), readOnly = makeTestDir("no copy/read-only");
  // One tmpfs is too small for the tool's copy and one is mounted read-only. Each case is added
  // only when its mount succeeded.
  SmallDisk fullDisk(full, "1m");
  SmallDisk readOnlyDisk(readOnly, "1m", MS_RDONLY);
  struct Case {
    std::string tmp, reason;
  };
  std::vector<Case> cases = {
      {missing, "mkdir " + missing + "/ffmpeg[0-9]+: No such file or directory"},
  };
  if (fullDisk.error().empty()) {
    cases.push_back({full, "write " + full + "/ffmpeg[0-9]+/ffmpeg_linux: No space left on device"});
  }
  if (readOnlyDisk.error().empty()) {
    cases.push_back({readOnly, "mkdir " + readOnly + "/ffmpeg[0-9]+: Read-only file system"});
  }
  const std::string before = privateTemp();
  int n = 0;
  for (const Case& c : cases) {
    std::string jobDir = makeTestDir("no copy/" + std::to_string(n++) + "/job");
    // TMPDIR points at the case's folder only for the job and is then restored, since privateTemp
    // and makeTestDir read it on every call.
    setenv("TMPDIR", c.tmp.c_str(), 1);
    SliceJobRun run = runJob(input, jobDir);
    setenv("TMPDIR", before.c_str(), 1);

    // Only the failure and the callback are logged, so the job stops before probing or segmenting.
    ASSERT_EQ(run.log.size(), 2u) << c.tmp;
    EXPECT_TRUE(std::regex_match(run.log[0], std::regex(c.reason))) << run.log[0];
    EXPECT_EQ(run.log[1], "onDone");
    ASSERT_EQ(run.dialogs.size(), 1u) << c.tmp;
    EXPECT_EQ(run.dialogs[0].title, "Error");
    EXPECT_TRUE(std::regex_match(run.dialogs[0].message, std::regex("❌ 视频切片失败\n" + c.reason)))
        << run.dialogs[0].message;
    EXPECT_EQ(run.progress, 0.0);
    EXPECT_TRUE(run.uploadDisabled);
    EXPECT_FALSE(fs::exists(jobDir)) << "the empty job folder is taken back";
    // Whatever tool folder was begun is removed again.
    EXPECT_TRUE(!fs::exists(c.tmp) || fs::is_empty(c.tmp)) << c.tmp;
  }
}

TEST(SliceVideo, ARelativeTemporaryFolderServesAJobInAFolderWithAPattern) {
  std::string input = makeTestDir("relative tmp") + "/video.mp4";
  makeVideo(input);
  const std::string relative = "relative-tmp-" + std::to_string(::getpid());
  fs::create_directory(relative);
  platform::TempDir removeRelative(fs::absolute(relative).string());
  // A pattern in the job's path makes the segmenter run from the job folder, where the relative
  // TMPDIR would name another place. The job must still find its tool.
  std::string jobDir = makeTestDir("relative tmp/out%d/job");
  const std::string before = privateTemp();
  setenv("TMPDIR", relative.c_str(), 1);
  SliceJobRun run = runJob(input, jobDir);
  setenv("TMPDIR", before.c_str(), 1);

  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_EQ(run.dialogs[0].title, "完成") << run.dialogs[0].message;
  EXPECT_EQ(run.files, package);
  // No tool folder is left inside the relative TMPDIR.
  EXPECT_TRUE(fs::is_empty(relative));
}
