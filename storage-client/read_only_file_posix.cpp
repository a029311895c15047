#include "read_only_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string ReadOnlyFile::open(const std::filesystem::path& path) {
  close();
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::strerror(errno);
  native_ = fd;
  return "";
}

std::ptrdiff_t ReadOnlyFile::readAt(std::uint64_t offset, void* buffer, std::size_t size, std::string* error) {
  ssize_t got;
  do {
    got = ::pread(static_cast<int>(native_), buffer, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0 && error) *error = std::strerror(errno);
  return got;
}

void ReadOnlyFile::close() {
  if (native_ != closed) ::close(static_cast<int>(std::exchange(native_, closed)));
}
