/*
 * Walks a folder tree depth first with an explicit stack of folders, using the platform layer's
 * folder reads and path checks rather than std::filesystem. Each entry is first examined without
 * following links and, only if it is a link, examined again through it. Folders go back on the
 * stack, regular files (or links to them) go to `files`, and everything else becomes a line in
 * `skipped`. The first folder that cannot be read or entry that vanishes ends the whole walk with
 * only an error. Both lists are sorted at the end, since stack order is arbitrary.
 */
#include "local_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files.h"
#include "read_only_file.h"

namespace fs = std::filesystem;

namespace {

using platform::PathKind;

LocalTreeResult fail(std::string error) {
  LocalTreeResult result;
  result.error = std::move(error);
  return result;
}

// Prefixes the reason with the path as UTF-8, giving "PATH: reason".
LocalTreeResult fail(const fs::path& where, const std::string& reason) {
  return fail(utf8FromPath(where) + ": " + reason);
}

// Only called for kinds that are not a regular file; a link target that is itself reported as a
// link or as a file falls to the default text.
std::string kindText(PathKind kind) {
  switch (kind) {
    case PathKind::fifo:
      return "a FIFO";
    case PathKind::socket:
      return "a socket";
    case PathKind::device:
      return "a device";
    case PathKind::folder:
      return "a folder";
    default:
      return "not a regular file";
  }
}

std::string skippedText(const fs::path& path, const std::string& why) {
  return "skipped " + utf8FromPath(path) + ": " + why;
}

}  // namespace

// The platform's calls, not std::filesystem's: under mingw those list another
// folder past 260 characters and cannot take the extended-length form.
LocalTreeResult listRegularFiles(const fs::path& root) {
  // Examined following links, so a root that is a link to a folder is walked like the folder
  // itself.
  platform::PathInfo rootInfo = platform::examinePath(utf8FromPath(root), true);
  if (rootInfo.kind == PathKind::missing) return fail(root, rootInfo.reason);
  if (rootInfo.kind != PathKind::folder) return fail(root, std::strerror(ENOTDIR));

  LocalTreeResult result;
  // Popping from the back makes the walk depth first; the visiting order does not matter because
  // both results are sorted before returning.
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    fs::path folder = std::move(folders.back());
    folders.pop_back();
    platform::FolderNames listing = platform::readFolderNames(utf8FromPath(folder));
    // One unreadable folder anywhere discards every file already gathered.
    if (!listing.error.empty()) return fail(listing.error);
    for (const std::string& name : listing.names) {
      fs::path path = folder / pathFromUtf8(name);
      std::string text = utf8FromPath(path);
      // Not following links here is what keeps a link to a folder from being pushed: its own kind
      // is link, never folder.
      platform::PathInfo own = platform::examinePath(text, false);
      // An entry removed between the folder read and this check aborts the walk rather than being
      // skipped.
      if (own.kind == PathKind::missing) return fail(path, own.reason);
      platform::PathInfo target = own;
      if (own.kind == PathKind::link) {
        target = platform::examinePath(text, true);
        if (target.kind == PathKind::missing) {
          result.skipped.push_back(skippedText(path, "a symbolic link that leads nowhere (" + target.reason + ")"));
          continue;
        }
        if (target.kind != PathKind::file) {
          result.skipped.push_back(skippedText(path, "a symbolic link to " + kindText(target.kind)));
          continue;
        }
      }
      if (own.kind == PathKind::folder) {
        folders.push_back(path);
      } else if (target.kind == PathKind::file) {
        // The full path keeps the link's own name; the relative path is '/'-separated and taken
        // from root, for example "sub/a.ts".
        result.files.push_back({path, genericUtf8FromPath(path.lexically_relative(root))});
      } else {
        result.skipped.push_back(skippedText(path, kindText(target.kind)));
      }
    }
  }
  // Byte order, so "B.ts" sorts before "a.ts".
  std::sort(result.files.begin(), result.files.end(),
            [](const LocalFile& a, const LocalFile& b) { return a.relativePath < b.relativePath; });
  // Every text begins "skipped " followed by the path, so this orders them by path.
  std::sort(result.skipped.begin(), result.skipped.end());
  return result;
}
