#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/closing.h"
#include "platform/temp_dir.h"
#include "platform/utf8_path.h"

namespace platform {
namespace {

// The folders from makeTempDir not yet removed by their owners. Owners and
// removeLiveTempDirs remove a recorded folder under the lock, so the process
// never ends halfway through an owner's removal, and no folder is removed
// by both at once.
std::mutex liveMutex;
std::vector<std::string> liveDirs;
bool dirsRemoved = false;  // removeLiveTempDirs has run: nothing is made any more

// Whether the folder is gone after the attempt.
bool removeTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(pathFromUtf8(path), ignored);
  return !std::filesystem::exists(std::filesystem::symlink_status(pathFromUtf8(path), ignored));
}

}  // namespace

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
  std::lock_guard lock(liveMutex);
  std::erase(liveDirs, path_);
  removeTree(path_);
  path_.clear();
}

bool createRecorded(const std::string& path, const std::function<bool()>& create) {
  std::unique_lock lock(liveMutex);
  if (dirsRemoved) {
    lock.unlock();
    waitForProcessEnd();
  }
  if (!create()) return false;
  liveDirs.push_back(path);
  return true;
}

void removeLiveTempDirs() {
  std::unique_lock lock(liveMutex);
  dirsRemoved = true;
  std::erase_if(liveDirs, removeTree);
  // What resists is still in use: on Windows a copy that a job is writing
  // at this moment. The job stops before it starts the copy, so try again
  // for a while.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!liveDirs.empty() && std::chrono::steady_clock::now() < deadline) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.lock();
    std::erase_if(liveDirs, removeTree);
  }
}

}  // namespace platform
