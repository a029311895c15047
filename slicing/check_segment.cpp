#include "slicing/check_segment.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/utf8_path.h"
#include "slicing/segment_streams.h"

namespace slicing {
namespace {

constexpr std::size_t packetSize = 188;

std::filesystem::path segmentPath(const std::string& jobDir, const std::string& name) {
  return platform::pathFromUtf8(jobDir) / platform::pathFromUtf8(name);
}

std::string hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::string checkSegment(const std::string& jobDir, const std::string& name) {
  std::filesystem::path path = segmentPath(jobDir, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return "缺少切片 " + name;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return "无法读取切片 " + name;

  // Whole packets per read, so that every packet start lies at a multiple
  // of 188 within the buffer.
  std::vector<char> buffer(packetSize * 4096);
  std::uintmax_t size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::size_t got = static_cast<std::size_t>(in.gcount());
    for (std::size_t at = 0; at < got; at += packetSize) {
      if (static_cast<unsigned char>(buffer[at]) != 0x47) {
        return "切片 " + name + " 不完整：第 " + std::to_string((size + at) / packetSize + 1) +
               " 个包不以同步字节 0x47 开头";
      }
    }
    size += got;
  }
  if (in.bad()) return "无法读取切片 " + name;
  if (size == 0) return "切片 " + name + " 是空的";
  if (size % packetSize != 0) {
    return "切片 " + name + " 不完整：" + std::to_string(size) + " 字节不是 188 字节的整数倍";
  }
  return "";
}

std::string checkSegmentStreams(const std::string& jobDir, const std::string& name,
                                const OutputStreamNotes& notes) {
  // The tables open the segment; a few packets are plenty.
  std::ifstream in(segmentPath(jobDir, name), std::ios::binary);
  std::vector<unsigned char> head(packetSize * 64);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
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
  if (!fault && !anyPlays) fault = picture;
  if (!fault) return "";
  auto named = notes.privateDataCodecs().find(*fault);
  std::string codec = named != notes.privateDataCodecs().end()
                          ? named->second
                          : "MPEG-TS 流类型 " + hex((*streams)[*fault].streamType);
  return "不支持的编码 " + codec +
         "：播放器无法解码。可用的编码：视频 H.264、HEVC、MPEG-4，音频 AAC、MP3、AC-3、Opus";
}

}  // namespace slicing
