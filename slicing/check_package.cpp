#include "slicing/check_package.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/utf8_path.h"

namespace slicing {
namespace {

namespace fs = std::filesystem;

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

std::string checkPackage(const std::string& jobDir) {
  const fs::path dir = platform::pathFromUtf8(jobDir);
  const fs::path playlistPath = dir / playlistName;
  std::error_code ec;
  if (!fs::is_regular_file(playlistPath, ec)) return "缺少 " + std::string(playlistName);
  std::ifstream in(playlistPath, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (!in.is_open() || in.bad()) return "无法读取 " + std::string(playlistName);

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
    fs::path segment = dir / platform::pathFromUtf8(line);
    if (!fs::is_regular_file(segment, ec)) return "缺少切片 " + line;
    auto size = fs::file_size(segment, ec);
    if (ec || size == 0) return "切片 " + line + " 是空的";
  }
  if (segments == 0) return std::string(playlistName) + " 未列出任何切片";
  return "";
}

}  // namespace slicing
