#pragma once
// A file opened for reading in binary mode, read at given offsets; closed
// when destroyed. Paths go to the system as they are held in
// std::filesystem::path (UTF-16 on Windows), never through a code page.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/utf8_path.h"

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

  // Reads up to size bytes from offset, again after an interruption: the
  // count read, 0 at the end, -1 on failure with the reason in *error.
  std::ptrdiff_t readAt(std::uint64_t offset, void* buffer, std::size_t size, std::string* error);

 private:
  static constexpr std::intptr_t closed = -1;
  void close();
  std::intptr_t native_ = closed;  // a file descriptor, or a Windows HANDLE
};

using platform::genericUtf8FromPath;
using platform::pathFromUtf8;
using platform::utf8FromPath;

// Reads a file from start to end in pieces, handing each to onPiece. Empty
// on success, else "path: reason".
std::string readFileInPieces(const std::filesystem::path& path,
                             const std::function<void(const unsigned char*, std::size_t)>& onPiece);
