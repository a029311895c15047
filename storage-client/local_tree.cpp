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

}  // namespace

LocalTreeResult listRegularFiles(const fs::path& root) {
  std::error_code ec;
  auto rootStatus = fs::status(root, ec);
  if (ec) return fail(root, ec);
  if (!fs::is_directory(rootStatus)) {
    return fail(root, std::make_error_code(std::errc::not_a_directory));
  }

  LocalTreeResult result;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) return fail(root, ec);
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) return fail(root, ec);
    const fs::directory_entry& entry = *it;
    auto status = entry.symlink_status(ec);
    if (ec) return fail(entry.path(), ec);
    if (!fs::is_regular_file(status)) continue;
    auto size = entry.file_size(ec);
    if (ec) return fail(entry.path(), ec);
    result.files.push_back({entry.path(), genericUtf8FromPath(entry.path().lexically_relative(root)), size});
  }
  if (ec) return fail(root, ec);
  std::sort(result.files.begin(), result.files.end(),
            [](const LocalFile& a, const LocalFile& b) { return a.relativePath < b.relativePath; });
  return result;
}
