#include <filesystem>
#include <string>
#include <utility>

#include "platform/temp_dir.h"
#include "platform/utf8_path.h"

namespace platform {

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
  std::filesystem::remove_all(pathFromUtf8(path_), ignored);
  path_.clear();
}

}  // namespace platform
