#include "source_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

struct StampResult {
  FileStamp stamp;
  std::string error;
};

StampResult stampOf(int fd) {
  StampResult result;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.error = "not a regular file";
    return result;
  }
  result.stamp = {static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
  return result;
}

}  // namespace

SourceFileResult openSourceFile(const std::filesystem::path& path) {
  SourceFileResult result;
  // O_NONBLOCK: a FIFO put in the file's place since the listing must not
  // hang the open; it is then refused as not a regular file.
  result.file.fd = platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!result.file.fd) {
    result.error = std::strerror(errno);
    return result;
  }
  StampResult stamp = stampOf(result.file.fd.get());
  if (!stamp.error.empty()) {
    result.error = stamp.error;
    result.file.fd.reset();
    return result;
  }
  result.file.stamp = stamp.stamp;
  return result;
}

std::string checkUnchanged(const SourceFile& file) {
  StampResult now = stampOf(file.fd.get());
  if (!now.error.empty()) return now.error;
  if (now.stamp.size != file.stamp.size) return "the file changed size while it was being uploaded";
  if (now.stamp != file.stamp) return "the file was modified while it was being uploaded";
  return {};
}
