#include "upload/walk_tree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace upload {
namespace {

struct Examined {
  EntryInfo info;
  std::string error;
};

Examined examine(const std::string& path) {
  Examined e;
  e.info.name = platform::utf8FromPath(platform::pathFromUtf8(path).filename());
  std::error_code ec;
  fs::file_status status = fs::symlink_status(platform::pathFromUtf8(path), ec);
  if (ec || !fs::exists(status)) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    e.error = "lstat " + path + ": " + ec.message();
    return e;
  }
  e.info.isDir = fs::is_directory(status);
  return e;
}

struct Listing {
  std::vector<std::string> names;
  std::string error;
};

Listing listFolder(const std::string& path) {
  Listing l;
  std::error_code ec;
  fs::directory_iterator it(platform::pathFromUtf8(path), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    l.names.push_back(platform::utf8FromPath(it->path().filename()));
  }
  if (ec) {
    l.error = "open " + path + ": " + ec.message();
    l.names.clear();
  }
  std::sort(l.names.begin(), l.names.end());
  return l;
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
