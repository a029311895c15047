/*
 * Checks a closed MPEG-TS segment in two ways. checkSegment reads the whole file in packet-aligned
 * chunks, testing each packet's sync byte and then the total size. checkSegmentStreams hands the
 * first 64 packets to readProgramStreams and judges each listed stream with playerDecodes and the
 * segmenter's notes. Both return an empty string when the segment passes, else a message for the
 * operator.
 */
#include "slicing/check_segment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "slicing/segment_streams.h"

namespace slicing {
namespace {

constexpr std::size_t packetSize = 188;

// Fills the buffer as far as the file goes: the count read, -1 on a failed
// read.
std::ptrdiff_t readFull(const platform::UniqueFd& fd, unsigned char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    // A read interrupted by a signal is retried, and a zero read is end of file, so a short count
    // means the file ended.
    auto n = ::read(fd.get(), buffer + got, static_cast<unsigned>(size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(got);
}

std::string hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

// Through the platform's file calls, which on Windows reach a job folder
// past 260 characters.
std::string checkSegment(const std::string& jobDir, const std::string& name) {
  const std::string path = platform::joinPath(jobDir, name);
  if (platform::examinePath(path, true).kind != platform::PathKind::file) return "缺少切片 " + name;
  platform::OpenedFile in = platform::openFileForReading(path);
  if (!in.error.empty()) return "无法读取切片 " + name;

  // Whole packets per read, so that every packet start lies at a multiple
  // of 188 within the buffer.
  std::vector<unsigned char> buffer(packetSize * 4096);
  std::uint64_t size = 0;
  for (;;) {
    std::ptrdiff_t n = readFull(in.fd, buffer.data(), buffer.size());
    if (n < 0) return "无法读取切片 " + name;
    std::size_t got = static_cast<std::size_t>(n);
    for (std::size_t at = 0; at < got; at += packetSize) {
      if (buffer[at] != 0x47) {
        // The packet number is 1-based across the whole file, since size counts the bytes of
        // earlier chunks: a bad byte at offset 376 of the first chunk is packet 3.
        return "切片 " + name + " 不完整：第 " + std::to_string((size + at) / packetSize + 1) +
               " 个包不以同步字节 0x47 开头";
      }
    }
    size += got;
    // Only a short chunk proves the end was reached. A file of exactly the buffer's size takes one
    // more read, which returns 0.
    if (got < buffer.size()) break;
  }
  if (size == 0) return "切片 " + name + " 是空的";
  // A trailing partial packet shows here: 1000 bytes leave 1000 % 188 = 60.
  if (size % packetSize != 0) {
    return "切片 " + name + " 不完整：" + std::to_string(size) + " 字节不是 188 字节的整数倍";
  }
  return "";
}

std::string checkSegmentStreams(const std::string& jobDir, const std::string& name,
                                const OutputStreamNotes& notes) {
  // The tables open the segment; a few packets are plenty.
  platform::OpenedFile in = platform::openFileForReading(platform::joinPath(jobDir, name));
  std::vector<unsigned char> head(packetSize * 64);
  // A file that fails to open leaves head empty, which is reported as a missing program table.
  std::ptrdiff_t got = in.error.empty() ? readFull(in.fd, head.data(), head.size()) : -1;
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::optional<std::vector<TsStream>> streams = readProgramStreams(head);
  if (!streams) return "切片 " + name + " 中没有节目表（PAT/PMT）";

  std::optional<int> fault, picture;
  bool anyPlays = false;
  for (int index = 0; index < static_cast<int>(streams->size()); ++index) {
    if (playerDecodes((*streams)[index])) {
      anyPlays = true;
    } else if (notes.isAttachedPicture(index)) {
      if (!picture) picture = index;
    } else if (!fault) {
      fault = index;
    }
  }
  // Attached pictures are excused only when some other stream plays, so a segment holding nothing
  // but cover art blames its first picture.
  if (!fault && !anyPlays) fault = picture;
  if (!fault) return "";
  // The segmenter's own codec name for the stream is preferred; otherwise the raw stream type is
  // shown, as in "0x06".
  auto named = notes.privateDataCodecs().find(*fault);
  std::string codec = named != notes.privateDataCodecs().end()
                          ? named->second
                          : "MPEG-TS 流类型 " + hex((*streams)[*fault].streamType);
  return "不支持的编码 " + codec +
         "：播放器无法解码。可用的编码：视频 H.264、HEVC、MPEG-4，音频 AAC、MP3、AC-3、Opus";
}

}  // namespace slicing
