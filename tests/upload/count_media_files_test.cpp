// Counting a job folder's segments and playlists.
#include <gtest/gtest.h>

#include <filesystem>

#include "support.h"
#include "upload/count_media_files.h"

namespace fs = std::filesystem;

TEST(CountMediaFiles, CountsExactExtensionsInEveryFolderWithoutFollowingLinks) {
  std::string root = makeTestDir("count/job");
  std::string elsewhere = makeTestDir("count/elsewhere");
  for (const char* name : {"00000000.ts", "playlist.m3u8", ".ts", "a.TS", "b.M3U8", "c.ts.part", "ts", "notes.txt",
                           "sub/00000001.ts", "sub/deeper/other.m3u8"}) {
    fs::create_directories(fs::path(root + "/" + name).parent_path());
    writeFile(root + "/" + name, "x");
  }
  fs::create_directory(root + "/d.ts");
  writeFile(elsewhere + "/00000009.ts", "x");
  fs::create_directory_symlink(elsewhere, root + "/linked");

  upload::MediaCountResult got = upload::countMediaFiles(root);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.counts.segments, 3);   // 00000000.ts, .ts, sub/00000001.ts
  EXPECT_EQ(got.counts.playlists, 2);  // playlist.m3u8, sub/deeper/other.m3u8
}

TEST(CountMediaFiles, AFolderThatIsGoneIsAnError) {
  std::string gone = makeTestDir("count") + "/gone";
  upload::MediaCountResult got = upload::countMediaFiles(gone);
  EXPECT_EQ(got.error, "lstat " + gone + ": No such file or directory");
  EXPECT_EQ(got.counts.segments, 0);
  EXPECT_EQ(got.counts.playlists, 0);
}

TEST(CountFile, HandsAnErrorOnAndPassesFoldersOver) {
  upload::MediaCounts counts;
  EXPECT_EQ(upload::countFile("/j/x.ts", {"x.ts", false}, "open /j: Permission denied", counts),
            "open /j: Permission denied");
  EXPECT_EQ(upload::countFile("/j/d.ts", {"d.ts", true}, "", counts), "");
  EXPECT_EQ(upload::countFile("/j/y.m3u8", {"y.m3u8", false}, "", counts), "");
  EXPECT_EQ(counts.segments, 0);
  EXPECT_EQ(counts.playlists, 1);
}
