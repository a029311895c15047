// The check that a job folder holds a playable HLS package.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>

#include "platform/process.h"
#include "slicing/check_package.h"
#include "slicing/check_segment.h"
#include "slicing/segment_streams.h"
#include "support.h"

namespace {

// A finished playlist of three segments lasting 5, 5 and 2 seconds, closed by the end tag; the
// cases edit it by text replacement.
const std::string sound =
    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXT-X-MEDIA-SEQUENCE:0\n"
    "#EXTINF:5.000000,\n00000000.ts\n#EXTINF:5.000000,\n00000001.ts\n"
    "#EXTINF:2.000000,\n00000002.ts\n#EXT-X-ENDLIST\n";

// Each segment is one 188-byte packet of G, the byte 0x47, so checkPackage finds files that hold
// bytes.
const std::map<std::string, std::string> segments = {
    {"00000000.ts", std::string(188, 'G')},
    {"00000001.ts", std::string(188, 'G')},
    {"00000002.ts", std::string(188, 'G')},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // from must occur in text, because replacing at npos throws out_of_range.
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
  // Line endings may be CRLF and blank lines may follow the end tag. Files the playlist does not
  // name are ignored. The end tag must be the last non-blank line, and at least one segment must
  // be listed. Every listed segment must exist and hold bytes; when the first two files differ
  // only in which is empty, the first bad one in playlist order is named.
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
    // A separate numbered folder per case keeps one case's files out of the next.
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
  // A folder under a segment's name counts as a missing segment, not an empty one.
  std::filesystem::create_directory(dir + "/00000001.ts");
  EXPECT_EQ(slicing::checkPackage(dir), "缺少切片 00000001.ts");

  // A job folder that does not exist gives the same reason as a missing playlist.
  EXPECT_EQ(slicing::checkPackage(dir + "/no such folder"), "缺少 playlist.m3u8");
}

namespace {

// A real package cut by the held ffmpeg from the twelve-second video, once.
const std::string& realJob() {
  // The static is built once per test process, so every test sharing realJob shares one ffmpeg
  // run, and its expectations fail whichever test calls first.
  static const std::string dir = [] {
    std::string dir = makeTestDir("packages/real");
    makeVideo(dir + "/in.mp4");
    // A list size of 0 keeps every segment in the playlist. The %08d pattern with a start number
    // of 0 gives eight-digit names from 00000000.ts on.
    platform::ChildProcess cut({HELD_FFMPEG, "-loglevel", "error", "-i", dir + "/in.mp4", "-c", "copy",
                                "-start_number", "0", "-hls_time", "5", "-hls_list_size", "0", "-f",
                                "hls", "-hls_segment_filename", dir + "/%08d.ts", dir + "/playlist.m3u8"});
    EXPECT_EQ(cut.start(), "");
    EXPECT_EQ(cut.wait(), "");
    return dir;
  }();
  return dir;
}

}  // namespace

TEST(CheckSegment, OnlyWholePacketsEachOpeningWithTheSyncByteMakeASegment) {
  const std::string whole = readFile(realJob() + "/00000001.ts");
  ASSERT_GT(whole.size(), 188u * 10);
  ASSERT_EQ(whole.size() % 188, 0u);
  auto withByte = [&](std::size_t at, char byte) {
    std::string bytes = whole;
    bytes[at] = byte;
    return bytes;
  };
  // A write that failed for a moment leaves a gap: the packets after it
  // are shifted.
  std::string gap = whole.substr(0, 188 * 5) + whole.substr(188 * 5 + 4096);
  struct Case {
    std::string name;
    std::optional<std::string> bytes;  // none: no file
    std::string reason;
  };
  // The number of the last packet, since packets are counted from one.
  const std::string packets = std::to_string(whole.size() / 188);
  const std::vector<Case> cases = {
      {"whole", whole, ""},
      {"one packet", whole.substr(0, 188), ""},
      {"cut in a packet", whole.substr(0, whole.size() - 100),
       "切片 00000007.ts 不完整：" + std::to_string(whole.size() - 100) + " 字节不是 188 字节的整数倍"},
      {"a byte short", whole.substr(0, whole.size() - 1),
       "切片 00000007.ts 不完整：" + std::to_string(whole.size() - 1) + " 字节不是 188 字节的整数倍"},
      {"a byte more", whole + "G",
       "切片 00000007.ts 不完整：" + std::to_string(whole.size() + 1) + " 字节不是 188 字节的整数倍"},
      {"wrong sync byte in the middle", withByte(188 * 7, 0x00),
       "切片 00000007.ts 不完整：第 8 个包不以同步字节 0x47 开头"},
      {"wrong sync byte of the last packet", withByte(whole.size() - 188, 0x46),
       "切片 00000007.ts 不完整：第 " + packets + " 个包不以同步字节 0x47 开头"},
      {"a gap of whole packets' length", gap.substr(0, gap.size() - gap.size() % 188),
       "切片 00000007.ts 不完整：第 6 个包不以同步字节 0x47 开头"},
      {"empty", "", "切片 00000007.ts 是空的"},
      {"missing", std::nullopt, "缺少切片 00000007.ts"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = makeTestDir("segments/" + std::to_string(n++));
    if (c.bytes) writeFile(dir + "/00000007.ts", *c.bytes);
    EXPECT_EQ(slicing::checkSegment(dir, "00000007.ts"), c.reason) << c.name;
  }
}

TEST(CheckSegment, AStreamThatNoPlayerDecodesIsNamedByTheSegmentersCodecName) {
  const std::string unsupported =
      "：播放器无法解码。可用的编码：视频 H.264、HEVC、MPEG-4，音频 AAC、MP3、AC-3、Opus";
  // The line the segmenter prints when it muxes the stream at index as private data, naming its
  // codec.
  auto privateData = [](int index, const std::string& codec) {
    return "[mpegts @ 0x1] Stream " + std::to_string(index) + ", codec " + codec +
           ", is muxed as a private data stream and may not be recognized upon reading.";
  };
  auto cover = [](int index) {
    return std::vector<std::string>{"Output #0, hls, to 'j/playlist.m3u8':",
                                    "  Stream #0:" + std::to_string(index) +
                                        ": Video: mjpeg, none, q=2-31, 90k tbr, 90k tbn (attached pic)"};
  };
  struct Case {
    std::string name;
    std::vector<FakeTsStream> streams;
    std::vector<std::string> lines;  // what the segmenter said
    std::string reason;
  };
  std::vector<std::string> coverThenAac = cover(0);
  coverThenAac.push_back(privateData(0, "mjpeg"));
  // Each FakeTsStream pairs a stream type with a registration. A private-data stream passes when
  // its registration or a note names a playable codec; otherwise the reason names the note's codec
  // or, with none, the stream type. A note whose index has no stream, as in the DTS case, is not
  // used.
  const std::vector<Case> cases = {
      {"H.264 and AAC", {{0x1B, ""}, {0x0F, ""}}, {}, ""},
      {"HEVC registered, MP3", {{0x24, "HEVC"}, {0x03, ""}}, {}, ""},
      {"MPEG-4 Part 2, AC-3", {{0x10, ""}, {0x81, "AC-3"}}, {}, ""},
      {"Opus alone", {{0x06, "Opus"}}, {}, ""},
      {"MPEG-2 audio at a low rate", {{0x04, ""}}, {}, ""},
      {"AAC with a cover", {{0x06, ""}, {0x0F, ""}}, coverThenAac, ""},
      {"VP9 alone", {{0x06, ""}}, {privateData(0, "vp9")}, "不支持的编码 vp9" + unsupported},
      {"AV1 beside AAC", {{0x06, ""}, {0x0F, ""}}, {privateData(0, "av1")}, "不支持的编码 av1" + unsupported},
      {"AAC beside VP9", {{0x0F, ""}, {0x06, ""}}, {privateData(1, "vp9")}, "不支持的编码 vp9" + unsupported},
      {"a cover alone", {{0x06, ""}}, coverThenAac, "不支持的编码 mjpeg" + unsupported},
      {"private data, no name given", {{0x06, ""}}, {}, "不支持的编码 MPEG-TS 流类型 0x06" + unsupported},
      {"a registration nobody plays", {{0x06, "KLVA"}}, {}, "不支持的编码 MPEG-TS 流类型 0x06" + unsupported},
      {"DTS", {{0x82, ""}}, {privateData(5, "vp9")}, "不支持的编码 MPEG-TS 流类型 0x82" + unsupported},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string dir = makeTestDir("streams/" + std::to_string(n++));
    writeFile(dir + "/00000000.ts", tsSegment(c.streams));
    slicing::OutputStreamNotes notes;
    for (const std::string& line : c.lines) notes.read(line);
    // Every fake segment passes checkSegment, so only checkSegmentStreams judges the codecs.
    EXPECT_EQ(slicing::checkSegment(dir, "00000000.ts"), "") << c.name;
    EXPECT_EQ(slicing::checkSegmentStreams(dir, "00000000.ts", notes), c.reason) << c.name;
  }

  std::string dir = makeTestDir("streams/no tables");
  // Three packets of sync bytes pass the packet checks but carry no program tables.
  writeFile(dir + "/00000000.ts", std::string(188 * 3, 'G'));
  EXPECT_EQ(slicing::checkSegmentStreams(dir, "00000000.ts", {}),
            "切片 00000000.ts 中没有节目表（PAT/PMT）");
  // The real segmenter's tables.
  EXPECT_EQ(slicing::checkSegmentStreams(realJob(), "00000000.ts", {}), "");
}

TEST(CheckSegment, TheProgramStreamsAreReadFromTablesThatSpanPackets) {
  // Eighty streams need a PMT of three packets.
  std::vector<FakeTsStream> many(80, {0x1B, ""});
  many[79] = {0x06, "Opus"};
  std::string segment = tsSegment(many);
  std::optional<std::vector<slicing::TsStream>> read =
      slicing::readProgramStreams(std::span(reinterpret_cast<const unsigned char*>(segment.data()), segment.size()));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 80u);
  EXPECT_EQ((*read)[0].streamType, 0x1B);
  EXPECT_EQ((*read)[79].registration, "Opus");
}
