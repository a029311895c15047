#include "upload/walk_tree.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/utf8_path.h"

namespace upload {
namespace {

struct Examined {
  EntryInfo info;
  std::string error;
};

Examined examine(const std::string& path) {
  Examined e;
  e.info.name = platform::utf8FromPath(platform::pathFromUtf8(path).filename());
  platform::PathInfo found = platform::examinePath(path, false);
  if (found.kind == platform::PathKind::missing) {
    e.error = "lstat " + path + ": " + found.reason;
    return e;
  }
  e.info.isDir = found.kind == platform::PathKind::folder;
  return e;
}

struct Listing {
  std::vector<std::string> names;
  std::string error;
};

// Through the platform's listing: mingw's std::filesystem lists another
// folder (the current one) for a path past 260 characters.
Listing listFolder(const std::string& path) {
  platform::FolderNames read = platform::readFolderNames(path);
  if (!read.error.empty()) return {{}, "open " + read.error};
  std::sort(read.names.begin(), read.names.end());
  return {std::move(read.names), ""};
}

std::string walkEntry(const std::string& path, const EntryInfo& info, const WalkVisitor& visit) {
  if (!info.isDir) return visit(path, info, "");
  Listing listing = listFolder(path);
  // A folder that cannot be listed is visited once, with that error; a
  // visitor that goes on skips it.
  std::string result = visit(path, info, listing.error);
  if (!result.empty() || !listing.error.empty()) return result;
  for (const std::string& name : listing.names) {
    std::string child = path + "/" + name;
    Examined e = examine(child);
    result = e.error.empty() ? walkEntry(child, e.info, visit) : visit(child, e.info, e.error);
    if (!result.empty()) return result;
  }
  return "";
}

}  // namespace

std::string walkTree(const std::string& root, const WalkVisitor& visit) {
  Examined e = examine(root);
  if (!e.error.empty()) return visit(root, e.info, e.error);
  return walkEntry(root, e.info, visit);
}

}  // namespace upload
