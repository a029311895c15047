#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct LocalFile {
  std::filesystem::path fullPath;
  std::string relativePath;  // '/'-separated, relative to the walked folder
};

struct LocalTreeResult {
  std::vector<LocalFile> files;      // sorted by relativePath
  std::vector<std::string> skipped;  // one text per entry passed over, naming it
  std::string error;                 // empty on success; names the folder or entry
};

// Lists every regular file below root, sub-folders included. A symbolic link
// to a regular file is listed as that file under the link's own path; links
// to folders are never followed (no loops). Every other entry that is not a
// folder (a link to a folder or to nothing, a FIFO, a socket, a device) is
// passed over and named in `skipped`. Root itself may be a link to a folder.
LocalTreeResult listRegularFiles(const std::filesystem::path& root);
