#pragma once
// Counting the segment (".ts") and playlist (".m3u8") files of a job folder.
#include <cstdint>
#include <string>
#include <string_view>

#include "upload/walk_tree.h"

namespace upload {

struct MediaCounts {
  std::int64_t segments = 0;
  std::int64_t playlists = 0;
};

struct MediaCountResult {
  MediaCounts counts;
  std::string error;  // empty on success
};

// A base name whose extension (from its last "." on) is exactly ".ts" or
// ".m3u8", case-sensitive.
bool isMediaName(std::string_view name);

// The visitor of the walk: hands an error on unchanged, passes folders over
// and counts a file by its extension.
std::string countFile(const std::string& path, const EntryInfo& info, const std::string& error,
                      MediaCounts& counts);

// Walks the tree below root with countFile; the counts so far and the first
// error met.
MediaCountResult countMediaFiles(const std::string& root);

}  // namespace upload
