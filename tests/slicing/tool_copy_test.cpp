#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/line_scanner.h"
#include "platform/process.h"
#include "slicing/tool_copy.h"
#include "slicing/tool_resources.h"
#include "platform/temp_dir.h"
#include "upload/upload_job.h"
#include "support.h"

namespace fs = std::filesystem;
using slicing::toolResources;

namespace {

unsigned modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

unsigned currentUmask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

}  // namespace

TEST(ToolResources, HoldsTheBuiltToolsAndNamesMissingEntries) {
  for (auto [name, path] : {std::pair{"bin/ffmpeg_linux", HELD_FFMPEG},
                            std::pair{"bin/do3riz-linux", HELD_DO3RIZ}}) {
    slicing::ResourceRead held = toolResources.readFile(name);
    EXPECT_EQ(held.error, "");
    std::string built = readFile(path);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(std::string(held.bytes.begin(), held.bytes.end()), built) << name;
  }

  for (const char* name : {"bin/do3riz-windows.exe", "bin/ffmpeg_windows.exe", "bin/.DS_Store"}) {
    slicing::ResourceRead missing = toolResources.readFile(name);
    EXPECT_TRUE(missing.bytes.empty());
    EXPECT_EQ(missing.error, std::string("open ") + name + ": file does not exist");
  }
}

TEST(ToolCopy, EachCallWritesAFullRunnableCopyIntoItsOwnPrivateFolder) {
  slicing::ResourceRead held = toolResources.readFile("bin/ffmpeg_linux");
  testing::internal::CaptureStderr();
  slicing::ToolCopy a, b;
  std::thread other([&] { b = slicing::getFFmpegPath(); });
  a = slicing::getFFmpegPath();
  other.join();
  std::vector<std::string> log = logLines(testing::internal::GetCapturedStderr());

  const std::regex name("ffmpeg(0|[1-9][0-9]{0,9})");
  for (const slicing::ToolCopy* copy : {&a, &b}) {
    EXPECT_EQ(copy->error, "");
    fs::path path(copy->toolPath);
    EXPECT_EQ(path.filename(), "ffmpeg_linux");
    EXPECT_EQ(path.parent_path().parent_path(), fs::path(privateTemp()));
    EXPECT_TRUE(std::regex_match(path.parent_path().filename().string(), name)) << path;
    EXPECT_EQ(modeOf(path.parent_path()), 0700u);
    EXPECT_EQ(modeOf(path), 0755u & ~currentUmask());
    EXPECT_EQ(readFile(path), std::string(held.bytes.begin(), held.bytes.end()));
    EXPECT_NE(std::find(log.begin(), log.end(), "FFmpeg path: " + copy->toolPath), log.end());
  }
  EXPECT_NE(fs::path(a.toolPath).parent_path(), fs::path(b.toolPath).parent_path());
  EXPECT_EQ(log.size(), 2u);

  platform::ChildProcess version({a.toolPath, "-hide_banner", "-version"});
  platform::PipeResult pipe = version.pipeStderr();
  ASSERT_EQ(version.start(), "");
  platform::LineScanner(std::move(pipe.readEnd)).drain();
  EXPECT_EQ(version.wait(), "");

  // Removing twice removes once and says so twice; the other copy stays.
  testing::internal::CaptureStderr();
  a.removeToolDir();
  a.removeToolDir();
  EXPECT_EQ(logLines(testing::internal::GetCapturedStderr()),
            (std::vector<std::string>{"Cleaned up FFmpeg temporary files.",
                                      "Cleaned up FFmpeg temporary files."}));
  EXPECT_FALSE(fs::exists(fs::path(a.toolPath).parent_path()));
  EXPECT_TRUE(fs::exists(b.toolPath));
  testing::internal::CaptureStderr();
  b.removeToolDir();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST(ToolCopy, TheStorageClientComesOutRunnableAndGoesAgain) {
  testing::internal::CaptureStderr();
  slicing::ToolCopy copy = slicing::getDo3rizPath();
  std::vector<std::string> log = logLines(testing::internal::GetCapturedStderr());
  EXPECT_EQ(copy.error, "");
  fs::path path(copy.toolPath);
  EXPECT_EQ(path.filename(), "do3riz-linux");
  EXPECT_TRUE(std::regex_match(path.parent_path().filename().string(),
                               std::regex("do3riz(0|[1-9][0-9]{0,9})")))
      << path;
  EXPECT_EQ(log, std::vector<std::string>{"do3riz path: " + copy.toolPath});

  platform::ChildProcess help({copy.toolPath, "--help"});
  ASSERT_EQ(help.start(), "");
  EXPECT_EQ(help.wait(), "");

  testing::internal::CaptureStderr();
  copy.removeToolDir();
  EXPECT_EQ(logLines(testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"Cleaned up Do3riz temporary files."});
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

namespace {

// Points TMPDIR elsewhere for the length of a test.
class TemporaryFolderSetting {
 public:
  explicit TemporaryFolderSetting(const std::string& dir) : before_(privateTemp()) {
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TemporaryFolderSetting() { setenv("TMPDIR", before_.c_str(), 1); }
  TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
  TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

 private:
  std::string before_;
};

}  // namespace

TEST(ToolCopy, AMissingTemporaryFolderIsAnErrorThatLeavesNothing) {
  std::string missing = privateTemp() + "/missing";
  slicing::ToolCopy copy;
  {
    TemporaryFolderSetting tmp(missing);
    testing::internal::CaptureStderr();
    copy = slicing::getFFmpegPath();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_TRUE(std::regex_match(copy.error,
                               std::regex("mkdir " + missing + "/ffmpeg[0-9]+: No such file or directory")))
      << copy.error;
  EXPECT_EQ(copy.toolPath, "");
  EXPECT_FALSE(copy.removeToolDir);
  EXPECT_FALSE(fs::exists(missing));
}

TEST(ToolCopy, AFailedWriteIsAnErrorAndTakesThePartialCopyAway) {
  std::string tmp = makeTestDir("small-disk");
  slicing::ToolCopy copy;
  {
    TemporaryFolderSetting setting(tmp);
    // Files of this process may grow to 1 MiB for a moment.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{1 << 20, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    copy = slicing::getFFmpegPath();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_TRUE(std::regex_match(copy.error,
                               std::regex("write " + tmp + "/ffmpeg[0-9]+/ffmpeg_linux: File too large")))
      << copy.error;
  EXPECT_FALSE(copy.removeToolDir);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(tmp), fs::directory_iterator{}),
            std::vector<fs::path>{});
}

TEST(ToolCopy, UnderARelativeTemporaryFolderThePathIsStillAbsolute) {
  const std::string relative = "relative-tmp-" + std::to_string(::getpid());
  fs::create_directory(relative);
  platform::TempDir removeRelative(fs::absolute(relative).string());
  slicing::ToolCopy copy;
  {
    TemporaryFolderSetting setting(relative);
    testing::internal::CaptureStderr();
    copy = slicing::getFFmpegPath();
    testing::internal::GetCapturedStderr();
  }
  ASSERT_EQ(copy.error, "");
  EXPECT_TRUE(fs::path(copy.toolPath).is_absolute()) << copy.toolPath;
  EXPECT_EQ(fs::path(copy.toolPath).parent_path().parent_path(), fs::absolute(relative));
  testing::internal::CaptureStderr();
  copy.removeToolDir();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_empty(relative));
}

TEST(ToolCopy, TheUploadJobShowsAFailedCopyAndComesBack) {
  std::string job = makeTestDir("upload without a copy");
  writeFile(job + "/00000000.ts", "G");
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  setenv("SLIVENTA_ACCESS_KEY", "key", 1);
  setenv("SLIVENTA_SECRET_KEY", "secret", 1);
  JobWidgets widgets;
  widgets.progress->setValue(0.5);
  int doneCalls = 0;
  std::string missing = privateTemp() + "/missing";
  {
    TemporaryFolderSetting setting(missing);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    upload::upload(job, "7a1c", widgets.progress, widgets.window, [&] { ++doneCalls; });
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
  }
  unsetenv("SLIVENTA_ACCESS_KEY");
  unsetenv("SLIVENTA_SECRET_KEY");
  JobOutcome outcome = readOutcome(widgets, {});
  ASSERT_EQ(outcome.dialogs.size(), 1u);
  EXPECT_EQ(outcome.dialogs[0].title, "Error");
  EXPECT_TRUE(std::regex_match(outcome.dialogs[0].message,
                               std::regex("❌ 上传失败\nmkdir " + missing + "/do3riz[0-9]+: No such file or directory")))
      << outcome.dialogs[0].message;
  EXPECT_EQ(outcome.progress, 0.0);
  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}
