#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.h"
#include "platform/files.h"

namespace platform {

std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode) {
  auto fail = [&](const char* op) { return std::string(op) + " " + path + ": " + std::strerror(errno); };
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return fail("open");
  const unsigned char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd.release()) != 0) return fail("close");
  return "";
}

std::string makeDir(const std::string& path, unsigned mode) {
  if (::mkdir(path.c_str(), mode) != 0) return "mkdir " + path + ": " + std::strerror(errno);
  return "";
}

}  // namespace platform
