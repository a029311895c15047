/*
 * Counts the segment (".ts") and playlist (".m3u8") files below a folder. walkTree calls the
 * visitor for each entry it meets, and the visitor adds to a MediaCounts owned by the result.
 * Whatever error the walk ends with is returned beside the counts gathered up to then.
 */
#include "upload/count_media_files.h"

#include <string_view>

namespace upload {

namespace {

std::string_view extensionOf(std::string_view name) {
  auto dot = name.rfind('.');
  // The extension runs from the last dot: "a.b.ts" gives ".ts", "x.TS" gives ".TS" (no match), and
  // a name without a dot gives "".
  return dot == std::string_view::npos ? "" : name.substr(dot);
}

}  // namespace

bool isMediaName(std::string_view name) {
  std::string_view extension = extensionOf(name);
  return extension == ".ts" || extension == ".m3u8";
}

std::string countFile(const std::string&, const EntryInfo& info, const std::string& error,
                      MediaCounts& counts) {
  // A walk error goes back to walkTree unchanged instead of being counted.
  if (!error.empty()) return error;
  if (info.isDir) return "";
  std::string_view extension = extensionOf(info.name);
  if (extension == ".ts") ++counts.segments;
  if (extension == ".m3u8") ++counts.playlists;
  return "";
}

MediaCountResult countMediaFiles(const std::string& root) {
  MediaCountResult result;
  // The lambda captures result by reference, so every file's count lands in result.counts.
  result.error = walkTree(root, [&](const std::string& path, const EntryInfo& info, const std::string& error) {
    return countFile(path, info, error, result.counts);
  });
  return result;
}

}  // namespace upload
