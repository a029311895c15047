#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/temp_dir.h"

namespace platform {

std::string tempRoot() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void TempDir::remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

TempDirResult makeTempDir(std::string_view prefix) {
  std::string root = tempRoot();
  if (root.back() != '/') root.push_back('/');
  std::random_device random;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string path = root + std::string(prefix) + std::to_string(std::uint32_t(random()));
    if (::mkdir(path.c_str(), 0700) == 0) return {TempDir(path), ""};
    if (errno != EEXIST) return {TempDir(), "mkdir " + path + ": " + std::strerror(errno)};
  }
  return {TempDir(), "mkdirtemp " + root + std::string(prefix) + "*: " + std::strerror(EEXIST)};
}

}  // namespace platform
