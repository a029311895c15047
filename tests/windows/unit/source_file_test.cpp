// The storage client's file reads on Windows: wide paths, binary mode, the
// stamp from the handle, and the digests from BCrypt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "body_preparer.h"
#include "platform/utf8_path.h"
#include "source_file.h"
#include "support.h"

namespace fs = std::filesystem;
using platform::pathFromUtf8;

TEST(WindowsSourceFile, ABinaryFileUnderACjkPathIsStampedHashedAndWatched) {
  fs::path dir = pathFromUtf8(privateTemp() + "/源 文件");
  fs::create_directories(dir);
  fs::path file = dir / L"视频 1.ts";
  // CR LF and a Ctrl-Z: text mode would change or cut them.
  std::string bytes = "a\r\nb\x1a" "c";
  std::ofstream(file, std::ios::binary) << bytes;

  std::vector<unsigned char> scratch;
  PreparedBodyResult prepared = prepareBody(file, scratch);
  ASSERT_EQ(prepared.error, "");
  EXPECT_EQ(prepared.body.size(), bytes.size());
  EXPECT_EQ(prepared.body.md5Hex, [&] {
    BodyDigester digester;
    digester.update(bytes.data(), bytes.size());
    return digester.finish().md5Hex;
  }());
  char read[16] = {};
  EXPECT_EQ(prepared.body.source.fd.readAt(2, read, sizeof read, nullptr), 4);
  EXPECT_EQ(std::string(read, 4), "\nb\x1a" "c");
  EXPECT_EQ(checkUnchanged(prepared.body.source), "");

  std::ofstream(file, std::ios::binary | std::ios::app) << "more";
  EXPECT_EQ(checkUnchanged(prepared.body.source), "the file changed size while it was being uploaded");
}

TEST(WindowsSourceFile, FoldersAndMissingFilesAreRefused) {
  fs::path dir = pathFromUtf8(privateTemp() + "/文件夹");
  fs::create_directories(dir);
  for (const fs::path& path : {dir, dir / L"没有.ts"}) {
    SourceFileResult opened = openSourceFile(path);
    EXPECT_NE(opened.error, "") << platform::utf8FromPath(path);
    EXPECT_FALSE(opened.file.fd);
  }
}
