#pragma once

#include <filesystem>
#include <string>

#include "read_only_file.h"

// One open file to upload. Its bytes are hashed and sent through this one
// descriptor, and its stamp is taken when it is opened, so a file that is
// written to meanwhile can be told apart from one that is not.
struct SourceFile {
  ReadOnlyFile fd;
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
