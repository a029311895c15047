/*
 * Tests the platform file calls, each run in a fresh temporary folder from Scratch, with names
 * holding blanks and non-ASCII letters; the stream test instead checks a child's piped output byte
 * by byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/temp_dir.h"
#include "support.h"

namespace {

// A failed ASSERT in SetUp stops the test before its body runs; path() joins a name onto the
// test's folder.
struct Scratch : testing::Test {
  void SetUp() override {
    platform::TempDirResult made = platform::makeTempDir("sliventa-files-test");
    ASSERT_EQ(made.error, "");
    dir = std::move(made.dir);
  }
  std::string path(const std::string& name) const { return platform::joinPath(dir.path(), name); }
  platform::TempDir dir;
};

// A view over the string's own bytes, valid only while that string lives.
std::span<const unsigned char> bytesOf(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

}  // namespace

using WriteNewFile = Scratch;

TEST_F(WriteNewFile, WritesEveryByteAsItIsUnderAnyName) {
  // CR LF, Ctrl-Z and a null: what a text-mode file would change or cut off.
  const std::string binary("\r\n\x1a\r\n\0x\n\r", 9);
  // Non-ASCII letters and blanks check that names reach the file system unchanged.
  const std::string names[] = {"plain.bin", "视频 文件.ts", "with space", "ÄÖÜ ß.m3u8"};
  for (const std::string& name : names) {
    ASSERT_EQ(platform::writeNewFile(path(name), bytesOf(binary), 0755), "") << name;
    EXPECT_EQ(readBytes(path(name)), binary) << name;
    // The file must also be found by std::filesystem under the same name.
    EXPECT_TRUE(std::filesystem::exists(fromUtf8(dir.path()) / fromUtf8(name))) << name;
  }
  // An empty span still creates an empty file.
  ASSERT_EQ(platform::writeNewFile(path("empty"), {}, 0755), "");
  EXPECT_EQ(readBytes(path("empty")), "");
}

TEST_F(WriteNewFile, NeverReplacesAnExistingFile) {
  ASSERT_EQ(platform::writeNewFile(path("taken"), bytesOf("first"), 0755), "");
  std::string error = platform::writeNewFile(path("taken"), bytesOf("second"), 0755);
  // rfind at position 0 tests for a prefix: the error starts with "open ", the path and ": ".
  EXPECT_EQ(error.rfind("open " + path("taken") + ": ", 0), 0u) << error;
  // The refused write leaves the first contents in place.
  EXPECT_EQ(readBytes(path("taken")), "first");
}

using MakeDir = Scratch;

TEST_F(MakeDir, CreatesOneFolderAndFailsOnAnExistingOneOrAMissingParent) {
  ASSERT_EQ(platform::makeDir(path("输出"), 0755), "");
  EXPECT_TRUE(std::filesystem::is_directory(fromUtf8(path("输出"))));
  // An existing folder and a folder under a missing parent must both be refused.
  const std::string failing[] = {path("输出"), platform::joinPath(path("missing"), "child")};
  for (const std::string& p : failing) {
    std::string error = platform::makeDir(p, 0755);
    EXPECT_EQ(error.rfind("mkdir " + p + ": ", 0), 0u) << error;
    // Something must follow the prefix, so the error carries a reason.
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
    // Reading everything before waiting lets the child finish writing into the pipe.
    std::string bytes = readAll(pipe.readEnd);
    EXPECT_EQ(child.wait(), "");
    ASSERT_GE(bytes.size(), c.tail.size()) << c.mode;
    EXPECT_EQ(bytes.substr(bytes.size() - c.tail.size()), c.tail) << c.mode;
  }
}

using ReadFolderNames = Scratch;

TEST_F(ReadFolderNames, ListsOnlyThatFolderAndRefusesWhatIsNoFolder) {
  ASSERT_EQ(platform::makeDir(path("子"), 0755), "");
  ASSERT_EQ(platform::makeDir(path("empty"), 0755), "");
  ASSERT_EQ(platform::writeNewFile(path("a.ts"), bytesOf("a"), 0644), "");
  platform::FolderNames listed = platform::readFolderNames(dir.path());
  EXPECT_EQ(listed.error, "");
  // Sorted first, since the listing's order is not checked.
  std::sort(listed.names.begin(), listed.names.end());
  EXPECT_EQ(listed.names, (std::vector<std::string>{"a.ts", "empty", "子"}));
  platform::FolderNames empty = platform::readFolderNames(path("empty"));
  EXPECT_EQ(empty.error, "");
  EXPECT_EQ(empty.names, std::vector<std::string>{});

  // Never an empty listing, nor another folder's.
  for (const std::string& p : {path("missing"), path("a.ts"), platform::joinPath(path("missing"), "deeper")}) {
    platform::FolderNames refused = platform::readFolderNames(p);
    EXPECT_EQ(refused.error.rfind(p + ": ", 0), 0u) << refused.error;
    EXPECT_GT(refused.error.size(), (p + ": ").size()) << refused.error;
    EXPECT_EQ(refused.names, std::vector<std::string>{}) << p;
  }
}

using ExaminePath = Scratch;

TEST_F(ExaminePath, TellsFilesFromFoldersAndNamesWhatIsMissing) {
  ASSERT_EQ(platform::makeDir(path("folder"), 0755), "");
  ASSERT_EQ(platform::writeNewFile(path("视频.ts"), bytesOf("12345"), 0644), "");
  struct Case {
    std::string path;
    platform::PathKind kind;
    std::uint64_t size;
  } cases[] = {
      {path("folder"), platform::PathKind::folder, 0},
      {path("视频.ts"), platform::PathKind::file, 5},
      {path("missing"), platform::PathKind::missing, 0},
      {platform::joinPath(path("missing"), "x"), platform::PathKind::missing, 0},
  };
  for (const Case& c : cases) {
    // With no links involved, following them or not must give the same answer.
    for (bool follow : {false, true}) {
      platform::PathInfo info = platform::examinePath(c.path, follow);
      EXPECT_EQ(info.kind, c.kind) << c.path;
      if (c.kind == platform::PathKind::file) {
        EXPECT_EQ(info.size, c.size) << c.path;
      }
      // A reason is expected exactly when the path is missing.
      EXPECT_EQ(info.reason.empty(), c.kind != platform::PathKind::missing) << c.path << ": " << info.reason;
    }
  }
  EXPECT_EQ(platform::examinePath(path("missing"), false).reason, "No such file or directory");
}

// Windows takes an ordinary path only up to 260 characters; the platform's
// calls reach further. What a test makes is removed the deepest first, before
// the scratch folder: std::filesystem's remove_all lists through mingw's
// opendir, which fails past 260 characters.
struct LongPaths : Scratch {
  // Deepest first, so each folder is empty when it is removed; errors are ignored.
  void TearDown() override {
    std::error_code ignored;
    for (auto p = made.rbegin(); p != made.rend(); ++p) std::filesystem::remove(fromUtf8(*p), ignored);
  }
  std::vector<std::string> made;
};

TEST_F(LongPaths, FoldersAndFilesPastTwoHundredSixtyCharacters) {
  std::string deep = dir.path();
  // Levels are added until the path reaches 340 bytes, well past the 260-character limit.
  for (int level = 0; deep.size() < 340; ++level) {
    deep = platform::joinPath(deep, "层级 folder " + std::to_string(level) + std::string(40, 'x'));
    ASSERT_EQ(platform::makeDir(deep, 0755), "") << deep.size();
    made.push_back(deep);
  }
  std::string file = platform::joinPath(deep, "00000000.ts");
  // The file's own path must be over 300 bytes.
  ASSERT_GT(file.size(), 300u);
  ASSERT_EQ(platform::writeNewFile(file, bytesOf("segment"), 0644), "");
  made.push_back(file);

  EXPECT_TRUE(platform::isFolder(deep));
  EXPECT_TRUE(platform::pathExists(file));
  platform::PathInfo info = platform::examinePath(file, false);
  EXPECT_EQ(info.kind, platform::PathKind::file) << info.reason;
  EXPECT_EQ(info.size, 7u);
  platform::FolderNames listed = platform::readFolderNames(deep);
  EXPECT_EQ(listed.error, "");
  EXPECT_EQ(listed.names, std::vector<std::string>{"00000000.ts"});
  // Opening for reading must work at this depth too; `fd` tests true when a descriptor is held.
  platform::OpenedFile opened = platform::openFileForReading(file);
  EXPECT_EQ(opened.error, "");
  EXPECT_TRUE(opened.fd);
}
