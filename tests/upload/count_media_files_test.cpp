// Counting a job folder's segments and playlists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "upload/count_media_files.h"

namespace fs = std::filesystem;

// Only names whose last extension is exactly ".ts" or ".m3u8" count, case-sensitively: "a.TS",
// "b.M3U8", "c.ts.part" and a bare "ts" do not, and neither does the folder "d.ts". The segment
// reached only through the linked folder stays uncounted, since links are not followed.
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
  // The error names the call and the path, then the system's message, and the counts stay at zero.
  EXPECT_EQ(got.error, "lstat " + gone + ": No such file or directory");
  EXPECT_EQ(got.counts.segments, 0);
  EXPECT_EQ(got.counts.playlists, 0);
}

TEST(CountFile, HandsAnErrorOnAndPassesFoldersOver) {
  upload::MediaCounts counts;
  // An error already given for an entry is handed back unchanged, and that entry is not counted.
  EXPECT_EQ(upload::countFile("/j/x.ts", {"x.ts", false}, "open /j: Permission denied", counts),
            "open /j: Permission denied");
  // An entry marked as a folder by the second field counts as nothing, even with a ".ts" name.
  EXPECT_EQ(upload::countFile("/j/d.ts", {"d.ts", true}, "", counts), "");
  EXPECT_EQ(upload::countFile("/j/y.m3u8", {"y.m3u8", false}, "", counts), "");
  EXPECT_EQ(counts.segments, 0);
  EXPECT_EQ(counts.playlists, 1);
}

namespace {

// Removes what a test made, the deepest first: std::filesystem's remove_all
// lists through mingw's opendir, which fails past 260 characters.
struct MadeInOrder {
  std::vector<std::string> paths;
  ~MadeInOrder() {
    std::error_code ignored;
    // Paths are recorded parent before child, so walking them backwards empties each folder before
    // it is removed; failures are ignored so the destructor never throws.
    for (auto p = paths.rbegin(); p != paths.rend(); ++p) fs::remove(platform::pathFromUtf8(*p), ignored);
  }
};

}  // namespace

// Past 260 characters mingw's own listing read the current folder instead:
// a wrong count, or an error naming an entry of that other folder.
TEST(CountMediaFiles, CountsAJobFolderPastTwoHundredSixtyCharacters) {
  MadeInOrder made;
  std::string job = makeTestDir("count-deep");
  // Each level adds a folder named with a non-ASCII prefix, its number and 50 x's, until the path
  // passes 340 bytes.
  for (int level = 0; job.size() < 340; ++level) {
    job = platform::joinPath(job, "输出 " + std::to_string(level) + std::string(50, 'x'));
    ASSERT_EQ(platform::makeDir(job, 0755), "");
    made.paths.push_back(job);
  }
  std::string sub = platform::joinPath(job, "sub");
  ASSERT_EQ(platform::makeDir(sub, 0755), "");
  made.paths.push_back(sub);
  for (const std::string& file : {platform::joinPath(job, "00000000.ts"), platform::joinPath(job, "00000001.ts"),
                                  platform::joinPath(job, "playlist.m3u8"), platform::joinPath(sub, "00000002.ts")}) {
    // Files are created empty; only their names matter to the count.
    ASSERT_EQ(platform::writeNewFile(file, {}, 0644), "") << file;
    made.paths.push_back(file);
  }

  upload::MediaCountResult got = upload::countMediaFiles(job);
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.counts.segments, 3);
  EXPECT_EQ(got.counts.playlists, 1);
}
