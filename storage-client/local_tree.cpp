#include "local_tree.h"

#include <algorithm>
#include <system_error>

#include "read_only_file.h"

namespace fs = std::filesystem;

namespace {

LocalTreeResult fail(const fs::path& where, const std::error_code& ec) {
  LocalTreeResult result;
  result.error = utf8FromPath(where) + ": " + ec.message();
  return result;
}

std::string kindText(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    case fs::file_type::directory:
      return "a folder";
    default:
      return "not a regular file";
  }
}

std::string skippedText(const fs::path& path, const std::string& why) {
  return "skipped " + utf8FromPath(path) + ": " + why;
}

}  // namespace

LocalTreeResult listRegularFiles(const fs::path& root) {
  std::error_code ec;
  auto rootStatus = fs::status(root, ec);
  if (ec) return fail(root, ec);
  if (!fs::is_directory(rootStatus)) {
    return fail(root, std::make_error_code(std::errc::not_a_directory));
  }

  LocalTreeResult result;
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    fs::path folder = std::move(folders.back());
    folders.pop_back();
    fs::directory_iterator it(folder, ec);
    if (ec) return fail(folder, ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      const fs::path& path = it->path();
      auto own = it->symlink_status(ec);
      if (ec) return fail(path, ec);
      fs::file_status target = own;
      if (fs::is_symlink(own)) {
        target = fs::status(path, ec);
        if (ec || !fs::exists(target)) {
          result.skipped.push_back(
              skippedText(path, "a symbolic link that leads nowhere" + (ec ? " (" + ec.message() + ")" : "")));
          ec.clear();
          continue;
        }
        if (!fs::is_regular_file(target)) {
          result.skipped.push_back(skippedText(path, "a symbolic link to " + kindText(target.type())));
          continue;
        }
      }
      if (fs::is_directory(own)) {
        folders.push_back(path);
      } else if (fs::is_regular_file(target)) {
        result.files.push_back({path, genericUtf8FromPath(path.lexically_relative(root))});
      } else {
        result.skipped.push_back(skippedText(path, kindText(target.type())));
      }
    }
    if (ec) return fail(folder, ec);
  }
  std::sort(result.files.begin(), result.files.end(),
            [](const LocalFile& a, const LocalFile& b) { return a.relativePath < b.relativePath; });
  std::sort(result.skipped.begin(), result.skipped.end());
  return result;
}
