/*
 * Streams a whole file to a callback in 64 KiB pieces by positioned reads, stopping at the first
 * read that returns 0; an open or read failure comes back as "PATH: reason", success as an empty
 * string.
 */
#include "read_only_file.h"

#include <vector>

std::string readFileInPieces(const std::filesystem::path& path,
                             const std::function<void(const unsigned char*, std::size_t)>& onPiece) {
  ReadOnlyFile file;
  if (std::string reason = file.open(path); !reason.empty()) return utf8FromPath(path) + ": " + reason;
  std::vector<unsigned char> buffer(1 << 16);
  for (std::uint64_t offset = 0;;) {
    std::string reason;
    std::ptrdiff_t got = file.readAt(offset, buffer.data(), buffer.size(), &reason);
    if (got < 0) return utf8FromPath(path) + ": " + reason;
    if (got == 0) return "";
    offset += static_cast<std::uint64_t>(got);
    onPiece(buffer.data(), static_cast<std::size_t>(got));
  }
}
