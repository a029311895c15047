#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/temp_dir.h"
#include "support.h"

namespace {

struct Scratch : testing::Test {
  void SetUp() override {
    platform::TempDirResult made = platform::makeTempDir("sliventa-files-test");
    ASSERT_EQ(made.error, "");
    dir = std::move(made.dir);
  }
  std::string path(const std::string& name) const { return platform::joinPath(dir.path(), name); }
  platform::TempDir dir;
};

std::span<const unsigned char> bytesOf(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

}  // namespace

using WriteNewFile = Scratch;

TEST_F(WriteNewFile, WritesEveryByteAsItIsUnderAnyName) {
  // CR LF, Ctrl-Z and a null: what a text-mode file would change or cut off.
  const std::string binary("\r\n\x1a\r\n\0x\n\r", 9);
  const std::string names[] = {"plain.bin", "视频 文件.ts", "with space", "ÄÖÜ ß.m3u8"};
  for (const std::string& name : names) {
    ASSERT_EQ(platform::writeNewFile(path(name), bytesOf(binary), 0755), "") << name;
    EXPECT_EQ(readBytes(path(name)), binary) << name;
    EXPECT_TRUE(std::filesystem::exists(fromUtf8(dir.path()) / fromUtf8(name))) << name;
  }
  ASSERT_EQ(platform::writeNewFile(path("empty"), {}, 0755), "");
  EXPECT_EQ(readBytes(path("empty")), "");
}

TEST_F(WriteNewFile, NeverReplacesAnExistingFile) {
  ASSERT_EQ(platform::writeNewFile(path("taken"), bytesOf("first"), 0755), "");
  std::string error = platform::writeNewFile(path("taken"), bytesOf("second"), 0755);
  EXPECT_EQ(error.rfind("open " + path("taken") + ": ", 0), 0u) << error;
  EXPECT_EQ(readBytes(path("taken")), "first");
}

using MakeDir = Scratch;

TEST_F(MakeDir, CreatesOneFolderAndFailsOnAnExistingOneOrAMissingParent) {
  ASSERT_EQ(platform::makeDir(path("输出"), 0755), "");
  EXPECT_TRUE(std::filesystem::is_directory(fromUtf8(path("输出"))));
  const std::string failing[] = {path("输出"), platform::joinPath(path("missing"), "child")};
  for (const std::string& p : failing) {
    std::string error = platform::makeDir(p, 0755);
    EXPECT_EQ(error.rfind("mkdir " + p + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("mkdir " + p + ": ").size()) << error;
  }
}

TEST(WriteStandardStream, TraceAndLogLinesReachTheirPipeByteForByte) {
  // A text-mode stream would turn each line feed into CR LF.
  struct Case {
    std::string mode;
    bool pipeStdout;
    std::string tail;
  } cases[] = {
      {"--trace", true, "a\nb\r\n\n"},
      {"--log", false, " a\nb\r\n"},
  };
  for (const Case& c : cases) {
    platform::ChildProcess child({argsChild(), c.mode, "a\nb\r\n"});
    platform::PipeResult pipe = c.pipeStdout ? child.pipeStdout() : child.pipeStderr();
    ASSERT_EQ(child.start(), "");
    std::string bytes = readAll(pipe.readEnd);
    EXPECT_EQ(child.wait(), "");
    ASSERT_GE(bytes.size(), c.tail.size()) << c.mode;
    EXPECT_EQ(bytes.substr(bytes.size() - c.tail.size()), c.tail) << c.mode;
  }
}
