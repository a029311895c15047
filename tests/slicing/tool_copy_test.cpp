#include <sys/resource.h>
#include <sys/stat.h>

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

TEST(ToolCopyDeathTest, AMissingTemporaryFolderEndsTheProcess) {
  std::string missing = privateTemp() + "/missing";
  auto copyIntoMissingFolder = [&] {
    setenv("TMPDIR", missing.c_str(), 1);
    slicing::getFFmpegPath();
  };
  EXPECT_EXIT(copyIntoMissingFolder(),
      testing::ExitedWithCode(1), "mkdir " + missing + "/ffmpeg[0-9]+: No such file or directory");
}

TEST(ToolCopyDeathTest, AFailedWriteEndsTheProcessAndLeavesTheFolder) {
  std::string tmp = makeTestDir("small-disk");
  auto writeWithSmallDisk = [&] {
    setenv("TMPDIR", tmp.c_str(), 1);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    slicing::getFFmpegPath();
  };
  EXPECT_EXIT(writeWithSmallDisk(),
      testing::ExitedWithCode(1), "write " + tmp + "/ffmpeg[0-9]+/ffmpeg_linux: File too large");
  std::vector<fs::path> left(fs::directory_iterator(tmp), fs::directory_iterator{});
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(fs::file_size(left[0] / "ffmpeg_linux"), 1u << 20);
}
