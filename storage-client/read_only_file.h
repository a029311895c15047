#pragma once
// A file opened for reading in binary mode, read at given offsets, with the
// stamp that says whether it changed; closed when destroyed. Paths go to the
// system as they are held in std::filesystem::path (UTF-16 on Windows), never
// through a code page.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/utf8_path.h"

// What says whether a file changed: its size and modification time.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

struct FileStampResult {
  FileStamp stamp;
  std::string error;  // empty on success; "not a regular file" for the rest
};

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept : native_(std::exchange(other.native_, closed)) {}
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
      close();
      native_ = std::exchange(other.native_, closed);
    }
    return *this;
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() { close(); }

  // Empty on success, else the system's reason.
  std::string open(const std::filesystem::path& path);
  explicit operator bool() const { return native_ != closed; }

  FileStampResult readStamp() const;

  // Reads up to size bytes from offset, again after an interruption: the
  // count read, 0 at the end, -1 on failure with the reason in *error.
  std::ptrdiff_t readAt(std::uint64_t offset, void* buffer, std::size_t size, std::string* error) const;

 private:
  static constexpr std::intptr_t closed = -1;
  void close();
  std::intptr_t native_ = closed;  // a file descriptor, or a Windows HANDLE
};

using platform::genericUtf8FromPath;
using platform::pathFromUtf8;
using platform::utf8FromPath;
