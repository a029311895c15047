#include "slicing/check_package.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace slicing {
namespace {

constexpr std::string_view playlistName = "playlist.m3u8";

std::string_view trim(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The playlist's lines without blank ones and without surrounding blanks.
std::vector<std::string> readLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view kept = trim(line);
    if (!kept.empty()) lines.emplace_back(kept);
  }
  return lines;
}

}  // namespace

// Through the platform's file calls, which on Windows reach a job folder
// past 260 characters; std::filesystem's stat and fopen under mingw do not.
std::string checkPackage(const std::string& jobDir) {
  const std::string playlistPath = platform::joinPath(jobDir, std::string(playlistName));
  if (platform::examinePath(playlistPath, true).kind != platform::PathKind::file) {
    return "缺少 " + std::string(playlistName);
  }
  platform::FileBytes read = platform::readWholeFile(playlistPath);
  if (!read.error.empty()) return "无法读取 " + std::string(playlistName);
  const std::string& text = read.bytes;

  std::vector<std::string> lines = readLines(text);
  if (lines.empty()) return std::string(playlistName) + " 是空的";
  if (lines.back() != "#EXT-X-ENDLIST") {
    return std::string(playlistName) + " 未写完（缺少 #EXT-X-ENDLIST）";
  }

  int segments = 0;
  for (const std::string& line : lines) {
    if (line.starts_with('#')) continue;
    ++segments;
    // The segmenter lists its segments by name, relative to the playlist.
    platform::PathInfo segment = platform::examinePath(platform::joinPath(jobDir, line), true);
    if (segment.kind != platform::PathKind::file) return "缺少切片 " + line;
    if (segment.size == 0) return "切片 " + line + " 是空的";
  }
  if (segments == 0) return std::string(playlistName) + " 未列出任何切片";
  return "";
}

}  // namespace slicing
