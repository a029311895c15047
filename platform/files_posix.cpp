/*
 * POSIX implementations of the file, folder, standard stream and environment calls, each made
 * directly on the system interface. Failures become texts that name the operation, the path and
 * strerror's reason. writeAll is the shared loop behind standard streams and new files;
 * readWholeFile builds on openFileForReading, and homeFolder on readEnvironment. Descriptors are
 * opened close-on-exec, so a child spawned meanwhile does not inherit them.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

// Loops until every byte is out: a short write advances by the count written, EINTR retries the
// same bytes, and any other failure returns strerror's text. Empty input writes nothing and
// returns empty.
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

}  // namespace

std::string writeStandardStream(StandardStream stream, std::span<const unsigned char> bytes) {
  return writeAll(stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO, bytes);
}

std::string writeNewFile(const std::string& path, std::span<const unsigned char> bytes,
                         unsigned mode) {
  auto fail = [&](const char* op) { return std::string(op) + " " + path + ": " + std::strerror(errno); };
  // O_EXCL with O_CREAT makes an existing path, a link included, an error instead of truncating
  // it; the mode is reduced by the umask.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return fail("open");
  // On a write failure the descriptor is closed by its owner on return, and the created file stays
  // in place.
  if (std::string error = writeAll(fd.get(), bytes); !error.empty())
    return "write " + path + ": " + error;
  // Released first so the descriptor is closed exactly once, here, where a close failure can still
  // be reported.
  if (::close(fd.release()) != 0) return fail("close");
  return "";
}

std::string makeDir(const std::string& path, unsigned mode) {
  if (::mkdir(path.c_str(), mode) != 0) return "mkdir " + path + ": " + std::strerror(errno);
  return "";
}

std::string removeEmptyDir(const std::string& path) {
  if (::rmdir(path.c_str()) != 0) return "rmdir " + path + ": " + std::strerror(errno);
  return "";
}

std::string joinPath(const std::string& dir, const std::string& name) {
  // Joined and normalized lexically: dir "a/b" with name "../c" gives "a/c"; an absolute name
  // replaces dir, as std::filesystem's operator/ does.
  return (std::filesystem::path(dir) / name).lexically_normal().string();
}

}  // namespace platform

namespace platform {

OpenedFile openFileForReading(const std::string& path) {
  OpenedFile out;
  int fd;
  // Retried while interrupted, so EINTR never reaches the caller as an open failure.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    out.error = "open " + path + ": " + std::strerror(errno);
  } else {
    out.fd = UniqueFd(fd);
  }
  return out;
}

FileBytes readWholeFile(const std::string& path) {
  FileBytes out;
  OpenedFile opened = openFileForReading(path);
  if (!opened.error.empty()) return {"", opened.error};
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(opened.fd.get(), buffer, sizeof buffer);
    // An interrupted read retries; 0 bytes means the end and returns everything appended so far.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {"", "read " + path + ": " + std::strerror(errno)};
    if (n == 0) return out;
    out.bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool isFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

FolderNames readFolderNames(const std::string& path) {
  FolderNames out;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    out.error = path + ": " + std::strerror(errno);
    return out;
  }
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") out.names.push_back(std::move(name));
  }
  ::closedir(dir);
  return out;
}

PathInfo examinePath(const std::string& path, bool followLinks) {
  PathInfo info;
  struct stat st{};
  if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    info.reason = std::strerror(errno);
    return info;
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  if (S_ISREG(st.st_mode)) {
    info.kind = PathKind::file;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = PathKind::folder;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = PathKind::link;
  } else if (S_ISFIFO(st.st_mode)) {
    info.kind = PathKind::fifo;
  } else if (S_ISSOCK(st.st_mode)) {
    info.kind = PathKind::socket;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    info.kind = PathKind::device;
  } else {
    info.kind = PathKind::other;
  }
  return info;
}

std::size_t pathRootLength(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

std::string withForwardSlashes(std::string path) { return path; }

std::optional<std::string> homeFolder() { return readEnvironment("HOME"); }

std::optional<std::string> readEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
