#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/temp_dir.h"

namespace platform {

std::string tempRoot() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

TempDirResult makeTempDir(std::string_view prefix) {
  // Absolute, so that a child started in another folder (the job folder)
  // still finds a tool copy under a relative TMPDIR.
  std::error_code ec;
  std::string root = std::filesystem::absolute(tempRoot(), ec).string();
  if (ec) return {TempDir(), tempRoot() + ": " + ec.message()};
  if (root.back() != '/') root.push_back('/');
  std::random_device random;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string path = root + std::string(prefix) + std::to_string(std::uint32_t(random()));
    int error = 0;
    auto create = [&] {
      if (::mkdir(path.c_str(), 0700) == 0) return true;
      error = errno;
      return false;
    };
    if (createRecorded(path, create)) return {TempDir(path), ""};
    if (error != EEXIST) return {TempDir(), "mkdir " + path + ": " + std::strerror(error)};
  }
  return {TempDir(), "mkdirtemp " + root + std::string(prefix) + "*: " + std::strerror(EEXIST)};
}

}  // namespace platform
