/*
 * POSIX side of ReadOnlyFile over a file descriptor kept in native_: open, a stamp from fstat,
 * positioned reads and close, with each system call retried after EINTR.
 */
#include "read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string ReadOnlyFile::open(const std::filesystem::path& path) {
  close();
  int fd;
  // O_NONBLOCK: a FIFO put in the file's place since the listing must not
  // hang the open; it is then refused as not a regular file.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  // native_ is still closed here, because open closed any earlier file first.
  if (fd < 0) return std::strerror(errno);
  native_ = fd;
  return "";
}

FileStampResult ReadOnlyFile::readStamp() const {
  FileStampResult result;
  struct stat info {};
  if (::fstat(static_cast<int>(native_), &info) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  // Anything that is not a regular file is refused here, which is how a FIFO that open let through
  // is turned away.
  if (!S_ISREG(info.st_mode)) {
    result.error = "not a regular file";
    return result;
  }
  // Nanosecond modification time, so two writes within one second still give different stamps.
  result.stamp = {static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
  return result;
}

std::ptrdiff_t ReadOnlyFile::readAt(std::uint64_t offset, void* buffer, std::size_t size, std::string* error) const {
  ssize_t got;
  do {
    // pread leaves the descriptor's shared position alone, so reads at different offsets do not
    // disturb each other.
    got = ::pread(static_cast<int>(native_), buffer, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0 && error) *error = std::strerror(errno);
  return got;
}

void ReadOnlyFile::close() {
  if (native_ != closed) ::close(static_cast<int>(std::exchange(native_, closed)));
}
