#pragma once
// Private temporary folders inside the system's temporary folder.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The system's temporary folder: TMPDIR when set, else /tmp; on Windows the
// one GetTempPathW reports for the current user.
std::string tempRoot();

// Owns a folder and removes it, with everything in it, when destroyed. A
// folder from makeTempDir is also on the record of live folders until then,
// for removeLiveTempDirs.
class TempDir {
 public:
  TempDir() = default;
  explicit TempDir(std::string path) : path_(std::move(path)) {}
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { remove(); }

  const std::string& path() const { return path_; }

  // Removes the folder depth first; a folder already gone counts as removed
  // and whatever resists stays. Later calls do nothing.
  void remove();

 private:
  std::string path_;
};

struct TempDirResult {
  TempDir dir;
  std::string error;  // empty on success
};

// Creates a new folder, mode 0700 (on Windows the default access), in
// tempRoot() made absolute: prefix followed by a random 32-bit number in decimal. A name
// that exists already is drawn again, up to 10,000 times. Once the tool is
// closing (see closing.h) it makes nothing and waits for the process end.
TempDirResult makeTempDir(std::string_view prefix);

// Removes every folder from makeTempDir whose owner has not removed it yet;
// makeTempDir makes no folder afterwards. Part of endWorkLeftRunning.
void removeLiveTempDirs();

// For the platform files' makeTempDir: runs create (one attempt at making
// the folder at path, true when it made it) and records a folder it made, in
// one step with regard to removeLiveTempDirs.
bool createRecorded(const std::string& path, const std::function<bool()>& create);

}  // namespace platform
