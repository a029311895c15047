/*
 * Tests platform::makeTempDir and the TempDir it returns. It covers the name and place of each new
 * folder and the error for a prefix under a missing folder. It also covers removal of a whole
 * tree, after which the path is forgotten, and how moving a TempDir hands removal to its last
 * owner.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/files.h"
#include "platform/temp_dir.h"
#include "support.h"

namespace fs = std::filesystem;

TEST(MakeTempDir, MakesANewFolderNamedByThePrefixAndADecimalNumberInTheTemporaryFolder) {
  // The number after the prefix is decimal, with no leading zero and at most ten digits.
  const std::regex name("sliventa-naming(0|[1-9][0-9]{0,9})");
  // Every TempDir is kept alive until the end, so all twenty folders exist at once and a distinct
  // count cannot come from reusing a removed folder's name.
  std::vector<platform::TempDir> dirs;
  std::set<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    platform::TempDirResult made = platform::makeTempDir("sliventa-naming");
    ASSERT_EQ(made.error, "");
    fs::path path = fromUtf8(made.dir.path());
    EXPECT_TRUE(fs::is_directory(path)) << made.dir.path();
    EXPECT_TRUE(fs::is_empty(path));
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.parent_path(), fromUtf8(platform::tempRoot()));
    EXPECT_TRUE(std::regex_match(toUtf8(path.filename()), name)) << made.dir.path();
    paths.insert(made.dir.path());
    dirs.push_back(std::move(made.dir));
  }
  EXPECT_EQ(paths.size(), 20u);
}

TEST(MakeTempDir, AMissingTemporaryFolderGivesTheOperationThePathAndAReason) {
  platform::TempDirResult made = platform::makeTempDir("no-such-folder/sliventa");
  // The prefix is joined under tempRoot as given, so its slash names a folder that does not exist.
  // The error must open with mkdir and that joined path, and the dir stays empty.
  EXPECT_EQ(made.dir.path(), "");
  EXPECT_EQ(made.error.rfind("mkdir " + platform::joinPath(platform::tempRoot(), "no-such-folder/sliventa"), 0), 0u)
      << made.error;
}

TEST(TempDir, RemovesItsFolderWithEverythingInItOnceAndToleratesOneAlreadyGone) {
  platform::TempDirResult made = platform::makeTempDir("sliventa-removal");
  ASSERT_EQ(made.error, "");
  std::string root = made.dir.path();
  std::string nested = platform::joinPath(root, "视频 切片");
  ASSERT_EQ(platform::makeDir(nested, 0755), "");
  const unsigned char bytes[] = {'x'};
  ASSERT_EQ(platform::writeNewFile(platform::joinPath(nested, "00000000.ts"), bytes, 0644), "");
  ASSERT_EQ(platform::writeNewFile(platform::joinPath(root, "播放列表.m3u8"), bytes, 0644), "");

  made.dir.remove();
  EXPECT_FALSE(fs::exists(fromUtf8(root)));
  EXPECT_EQ(made.dir.path(), "");
  // A second remove on a TempDir whose path is already empty must do nothing.
  made.dir.remove();

  platform::TempDirResult gone = platform::makeTempDir("sliventa-removal");
  ASSERT_EQ(gone.error, "");
  // The folder is deleted behind the TempDir's back; remove must still clear the path.
  fs::remove(fromUtf8(gone.dir.path()));
  gone.dir.remove();
  EXPECT_EQ(gone.dir.path(), "");
}

TEST(TempDir, AMovedFolderIsRemovedByItsNewOwnerOnly) {
  platform::TempDirResult made = platform::makeTempDir("sliventa-move");
  ASSERT_EQ(made.error, "");
  std::string path = made.dir.path();
  platform::TempDir owner;
  {
    platform::TempDir first = std::move(made.dir);
    owner = std::move(first);
  }
  EXPECT_TRUE(fs::exists(fromUtf8(path)));
  // Assigning an empty TempDir over owner removes the folder. The moved-from first, destroyed at
  // the closing brace, left it in place.
  owner = platform::TempDir();
  EXPECT_FALSE(fs::exists(fromUtf8(path)));
}
