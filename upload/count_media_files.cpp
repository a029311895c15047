#include "upload/count_media_files.h"

#include <string_view>

namespace upload {

std::string countFile(const std::string&, const EntryInfo& info, const std::string& error,
                      MediaCounts& counts) {
  if (!error.empty()) return error;
  if (info.isDir) return "";
  std::string_view name = info.name;
  auto dot = name.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
  if (extension == ".ts") ++counts.segments;
  if (extension == ".m3u8") ++counts.playlists;
  return "";
}

MediaCountResult countMediaFiles(const std::string& root) {
  MediaCountResult result;
  result.error = walkTree(root, [&](const std::string& path, const EntryInfo& info, const std::string& error) {
    return countFile(path, info, error, result.counts);
  });
  return result;
}

}  // namespace upload
