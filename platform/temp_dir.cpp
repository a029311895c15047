#include <filesystem>
#include <string>
#include <utility>

#include "platform/temp_dir.h"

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
  // From UTF-8 explicitly: a narrow path would go through Windows' ANSI code page.
  std::filesystem::remove_all(std::u8string(path_.begin(), path_.end()), ignored);
  path_.clear();
}

}  // namespace platform
