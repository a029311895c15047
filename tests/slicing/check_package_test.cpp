// The check that a job folder holds a playable HLS package.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>

#include "slicing/check_package.h"
#include "support.h"

namespace {

const std::string sound =
    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXT-X-MEDIA-SEQUENCE:0\n"
    "#EXTINF:5.000000,\n00000000.ts\n#EXTINF:5.000000,\n00000001.ts\n"
    "#EXTINF:2.000000,\n00000002.ts\n#EXT-X-ENDLIST\n";

const std::map<std::string, std::string> segments = {
    {"00000000.ts", std::string(188, 'G')},
    {"00000001.ts", std::string(188, 'G')},
    {"00000002.ts", std::string(188, 'G')},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

}  // namespace

TEST(CheckPackage, OnlyAFinishedPlaylistWhoseSegmentsAllHoldBytesIsSound) {
  struct Case {
    std::string name;
    std::optional<std::string> playlist;  // none: no playlist file
    std::map<std::string, std::string> files;
    std::string reason;
  };
  auto without = [](const std::string& name) {
    auto files = segments;
    files.erase(name);
    return files;
  };
  auto emptied = [](const std::string& name) {
    auto files = segments;
    files[name] = "";
    return files;
  };
  auto with = [](const std::string& name, const std::string& bytes) {
    auto files = segments;
    files[name] = bytes;
    return files;
  };
  const std::vector<Case> cases = {
      {"sound", sound, segments, ""},
      {"crlf and trailing blank lines", replaced(std::regex_replace(sound, std::regex("\n"), "\r\n"),
                                                 "#EXT-X-ENDLIST\r\n", "#EXT-X-ENDLIST\r\n\r\n  \n"),
       segments, ""},
      {"files the playlist does not list", sound, with("playlist.m3u8.tmp", ""), ""},
      {"no playlist", std::nullopt, segments, "缺少 playlist.m3u8"},
      {"empty playlist", "", segments, "playlist.m3u8 是空的"},
      {"blank playlist", "\n \r\n", segments, "playlist.m3u8 是空的"},
      {"no end tag", replaced(sound, "#EXT-X-ENDLIST\n", ""), segments,
       "playlist.m3u8 未写完（缺少 #EXT-X-ENDLIST）"},
      {"cut in the middle", sound.substr(0, sound.find("00000001.ts") + 5), segments,
       "playlist.m3u8 未写完（缺少 #EXT-X-ENDLIST）"},
      {"end tag not last", replaced(sound, "#EXT-X-ENDLIST\n", "#EXT-X-ENDLIST\n00000003.ts\n"),
       with("00000003.ts", "G"), "playlist.m3u8 未写完（缺少 #EXT-X-ENDLIST）"},
      {"no segment listed", "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXT-X-ENDLIST\n", segments,
       "playlist.m3u8 未列出任何切片"},
      {"listed segment missing", sound, without("00000001.ts"), "缺少切片 00000001.ts"},
      {"listed segment empty", sound, emptied("00000002.ts"), "切片 00000002.ts 是空的"},
      {"first of two bad segments", sound, emptied("00000000.ts"), "切片 00000000.ts 是空的"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = makeTestDir("packages/" + std::to_string(n++));
    if (c.playlist) writeFile(dir + "/playlist.m3u8", *c.playlist);
    for (const auto& [name, bytes] : c.files) writeFile(dir + "/" + name, bytes);
    EXPECT_EQ(slicing::checkPackage(dir), c.reason) << c.name;
  }
}

TEST(CheckPackage, AFolderInPlaceOfASegmentOrAMissingJobFolderIsNotSound) {
  std::string dir = makeTestDir("packages/odd");
  writeFile(dir + "/playlist.m3u8", sound);
  for (const auto& [name, bytes] : segments) writeFile(dir + "/" + name, bytes);
  std::filesystem::remove(dir + "/00000001.ts");
  std::filesystem::create_directory(dir + "/00000001.ts");
  EXPECT_EQ(slicing::checkPackage(dir), "缺少切片 00000001.ts");

  EXPECT_EQ(slicing::checkPackage(dir + "/no such folder"), "缺少 playlist.m3u8");
}
