#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct LocalFile {
  std::filesystem::path fullPath;
  std::string relativePath;  // '/'-separated, relative to the walked folder
  std::uint64_t size = 0;
};

struct LocalTreeResult {
  std::vector<LocalFile> files;  // sorted by relativePath
  std::string error;             // empty on success
};

// Lists every regular file below root, sub-folders included. Symbolic links
// are neither followed nor listed; root itself may be a link to a folder.
LocalTreeResult listRegularFiles(const std::filesystem::path& root);
