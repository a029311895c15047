// The Windows build's held programs, run under Wine: their copies' names and
// folders, their removal while one still runs, and whole slicing jobs on a
// video with CJK characters and blanks in its paths and into a job folder
// past 260 characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "platform/files.h"
#include "platform/line_scanner.h"
#include "platform/log.h"
#include "platform/process.h"
#include "slicing/slice_video.h"
#include "slicing/tool_copy.h"
#include "slicing/tool_resources.h"
#include "support.h"
#include "upload/count_media_files.h"

namespace fs = std::filesystem;
using slicing::toolResources;

namespace {

// The UTF-8 bytes go in as a u8string, so CJK names are taken as UTF-8 and not read in the narrow
// code page.
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// This is the reverse of pathOf: it gives the path back as UTF-8 bytes in a std::string.
std::string textOf(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new folder in the private temporary folder, by a UTF-8 name.
std::string makeDir(const std::string& name) {
  fs::path dir = pathOf(privateTemp()) / pathOf(name);
  fs::create_directories(dir);
  return textOf(dir);
}

std::string quoteForRegex(const std::string& text) {
  // Every regex metacharacter is escaped with a backslash, so the dot in "ffmpeg_windows.exe"
  // matches only a dot.
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// Each held program must be stored under its bin/ name with the same bytes as the built
// executable. The Linux names must be absent, with the exact "file does not exist" error.
TEST(HeldTools, AreTheWindowsBuildsByTheirWindowsNames) {
  for (auto [name, path] : {std::pair{"bin/ffmpeg_windows.exe", HELD_FFMPEG},
                            std::pair{"bin/do3riz-windows.exe", HELD_DO3RIZ}}) {
    slicing::ResourceRead held = toolResources.readFile(name);
    EXPECT_EQ(held.error, "");
    std::string built = readBytes(pathOf(path));
    ASSERT_FALSE(built.empty()) << path;
    EXPECT_EQ(std::string(held.bytes.begin(), held.bytes.end()), built) << name;
  }
  for (const char* name : {"bin/ffmpeg_linux", "bin/do3riz-linux"}) {
    EXPECT_EQ(toolResources.readFile(name).error, std::string("open ") + name + ": file does not exist");
  }
}

// Each getter makes its own copy of a tool. The test checks the logged path, its Windows-style
// layout and that the copy runs, and that removing the copy deletes its folder.
TEST(HeldTools, ACopyIsJoinedWithABackslashInAFolderOfItsOwnAndRuns) {
  struct Case {
    slicing::ToolCopy (*copy)();
    const char* folder;
    const char* file;
    const char* pathLog;
    std::vector<std::string> args;
  };
  for (const Case& c : {Case{slicing::getFFmpegPath, "ffmpeg", "ffmpeg_windows.exe", "FFmpeg path: ",
                             {"-hide_banner", "-version"}},
                        Case{slicing::getDo3rizPath, "do3riz", "do3riz-windows.exe", "do3riz path: ", {"--help"}}}) {
    testing::internal::CaptureStderr();
    slicing::ToolCopy copy = c.copy();
    std::vector<std::string> log = logLines(testing::internal::GetCapturedStderr());
    // The getter logs exactly one line, and that line names the copy's path.
    EXPECT_EQ(log, std::vector<std::string>{c.pathLog + copy.toolPath});
    // The folder and the file, joined the Windows way.
    std::smatch m;
    // The path must be the temporary folder, then the tool's folder name followed by 0 or a number
    // of up to ten digits without a leading zero, then the file. Each part is joined with a
    // backslash.
    ASSERT_TRUE(std::regex_match(copy.toolPath, m,
                                 std::regex(std::string(R"((.*)\\)") + c.folder + R"((0|[1-9][0-9]{0,9})\\)" +
                                            quoteForRegex(c.file))))
        << copy.toolPath;
    // The folder part is compared with fs::equivalent, not as text, because its separators may
    // differ from privateTemp's.
    EXPECT_EQ(fs::equivalent(pathOf(m[1].str()), pathOf(privateTemp())), true) << copy.toolPath;

    std::vector<std::string> args{copy.toolPath};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The copy must start and then exit without error, with a harmless argument such as -version
    // or --help.
    platform::ChildProcess child(args);
    ASSERT_EQ(child.start(), "");
    EXPECT_EQ(child.wait(), "") << c.file;

    // The removal's log is captured only to keep it out of the output; this test checks just that
    // the folder is gone.
    testing::internal::CaptureStderr();
    copy.removeToolDir();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(pathOf(copy.toolPath).parent_path()));
  }
  // After both tools, no tool folder is left behind.
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

// A copy is removed while its program still runs. The removal must still log its line and leave
// the running program unharmed.
TEST(HeldTools, RemovingACopyThatStillRunsLeavesItsFolderAndStillLogs) {
  testing::internal::CaptureStderr();
  slicing::ToolCopy copy = slicing::getFFmpegPath();
  testing::internal::GetCapturedStderr();
  // Reads its input at its own pace: runs for some seconds.
  std::string out = makeDir("running") + "\\copy.ts";
  // With -re, ffmpeg reads at the input's own rate, so a 4-second copy is still running when the
  // removal happens.
  platform::ChildProcess child({copy.toolPath, "-hide_banner", "-re", "-i", FIXTURE_VIDEO, "-t", "4", "-c",
                                "copy", "-f", "mpegts", out});
  platform::PipeResult pipe = child.pipeStderr();
  ASSERT_EQ(pipe.error, "");
  ASSERT_EQ(child.start(), "");

  testing::internal::CaptureStderr();
  copy.removeToolDir();
  EXPECT_EQ(logLines(testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"Cleaned up FFmpeg temporary files."});
  // Windows keeps a running program's file: the folder stays behind.
  EXPECT_TRUE(fs::exists(pathOf(copy.toolPath)));

  // The child is not disturbed; afterwards the folder goes.
  platform::LineScanner(std::move(pipe.readEnd)).drain();
  EXPECT_EQ(child.wait(), "");
  // The folder the removal had to leave behind is deleted here by the test.
  fs::remove_all(pathOf(copy.toolPath).parent_path());
}

TEST(HeldTools, SlicesAVideoWithCjkAndBlankPathsIntoAJobFolderNamedWithBackslashes) {
  std::string input = makeDir("输入 视频") + "\\节目 一.mp4";
  fs::copy_file(pathOf(FIXTURE_VIDEO), pathOf(input));
  // The folder text as a Windows picker or the job would give it, with
  // backslashes: used verbatim in the log and the dialog.
  std::string jobDir = makeDir("输出 目录\\9b2e4c1a-job");
  ASSERT_NE(jobDir.find('\\'), std::string::npos);

  // The whole job runs on the CJK, blank-containing input and the backslashed folder. Its log,
  // progress, upload state and dialogs are checked below.
  SliceJobRun run = runSliceJob(input, jobDir);
  ASSERT_TRUE(run.ended);

  std::string logText;
  for (const std::string& line : run.log) logText += line + "\n";
  EXPECT_TRUE(contains(run.log, "视频总时长12.000000")) << logText;
  EXPECT_TRUE(contains(run.log, "视频切片完成")) << logText;
  EXPECT_EQ(run.log.back(), "onDone");
  EXPECT_EQ(run.progress, 1.0);
  EXPECT_FALSE(run.uploadDisabled);
  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_EQ(run.dialogs[0].title, "完成");
  // The dialog must end with jobDir exactly as given, backslashes included.
  EXPECT_TRUE(run.dialogs[0].message.ends_with("存储位置：" + jobDir)) << run.dialogs[0].message;

  // The 12-second fixture gives three segments and a playlist. The playlist's end marker is then
  // checked.
  EXPECT_EQ(run.files, (std::vector<std::string>{"00000000.ts", "00000001.ts", "00000002.ts", "playlist.m3u8"}));
  std::string playlist = readBytes(pathOf(jobDir) / "playlist.m3u8");
  EXPECT_NE(playlist.find("#EXT-X-ENDLIST"), std::string::npos);
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST(HeldTools, SlicesIntoAJobFolderPastTwoHundredSixtyCharactersThatIsCountedWhole) {
  // Removed the deepest first: std::filesystem's remove_all lists through
  // mingw's opendir, which fails past 260 characters.
  std::vector<std::string> made;
  struct RemoveMade {
    std::vector<std::string>& paths;
    ~RemoveMade() {
      std::error_code ignored;
      for (auto p = paths.rbegin(); p != paths.rend(); ++p) fs::remove(pathOf(*p), ignored);
    }
  } removeMade{made};
  std::string jobDir = privateTemp();
  // size() counts UTF-8 bytes. Each level below ten adds 59 bytes: the separator, six for the two
  // CJK characters, a blank, one digit and fifty x's. Levels are added until the path reaches 320
  // bytes.
  for (int level = 0; jobDir.size() < 320; ++level) {
    jobDir = platform::joinPath(jobDir, "输出 " + std::to_string(level) + std::string(50, 'x'));
    ASSERT_EQ(platform::makeDir(jobDir, 0755), "");
    made.push_back(jobDir);
  }

  SliceJobRun run = runSliceJob(FIXTURE_VIDEO, jobDir);
  // The output files are recorded before the asserts, so cleanup still removes them when an assert
  // fails.
  for (const std::string& name : run.files) made.push_back(platform::joinPath(jobDir, name));
  ASSERT_TRUE(run.ended);
  ASSERT_EQ(run.dialogs.size(), 1u);
  EXPECT_EQ(run.dialogs[0].title, "完成") << run.dialogs[0].message;
  EXPECT_EQ(run.files, (std::vector<std::string>{"00000000.ts", "00000001.ts", "00000002.ts", "playlist.m3u8"}));

  // The count must reach into the long folder: 3 segments and 1 playlist, with no error.
  upload::MediaCountResult counted = upload::countMediaFiles(jobDir);
  EXPECT_EQ(counted.error, "");
  EXPECT_EQ(counted.counts.segments, 3);
  EXPECT_EQ(counted.counts.playlists, 1);
}
