#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.h"
#include "platform/files.h"

namespace platform {

ssize_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::string writeAll(int fd, std::span<const unsigned char> bytes) {
  const unsigned char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return "";
}

std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode) {
  auto fail = [&](const char* op) { return std::string(op) + " " + path + ": " + std::strerror(errno); };
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return fail("open");
  if (std::string error = writeAll(fd.get(), bytes); !error.empty())
    return "write " + path + ": " + error;
  if (::close(fd.release()) != 0) return fail("close");
  return "";
}

std::string makeDir(const std::string& path, unsigned mode) {
  if (::mkdir(path.c_str(), mode) != 0) return "mkdir " + path + ": " + std::strerror(errno);
  return "";
}

}  // namespace platform
