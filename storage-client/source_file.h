#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/unique_fd.h"

// What says whether a file changed: its size and modification time.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// One open file to upload. Its bytes are hashed and sent through this one
// descriptor, and its stamp is taken when it is opened, so a file that is
// written to meanwhile can be told apart from one that is not.
struct SourceFile {
  platform::UniqueFd fd;
  FileStamp stamp;
};

struct SourceFileResult {
  SourceFile file;
  std::string error;  // empty on success
};

SourceFileResult openSourceFile(const std::filesystem::path& path);

// Empty while the file still has the stamp it was opened with; the reason
// otherwise.
std::string checkUnchanged(const SourceFile& file);
