/*
 * Opens the file chosen in the dialog with O_NONBLOCK so that a FIFO cannot hold up open, then
 * checks the descriptor itself with fstat and clears O_NONBLOCK before handing it over. ENOENT and
 * ENOTDIR count as missing, any other failure as refused.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "toolkit/chosen_file.h"

namespace toolkit {

ChosenFile openChosenFile(const std::string& path) {
  ChosenFile out;
  int fd;
  do {
    // Retried when a signal interrupts open.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    out.outcome = errno == ENOENT || errno == ENOTDIR ? ChosenFile::Outcome::missing
                                                      : ChosenFile::Outcome::refused;
    out.reason = std::strerror(errno);
    out.error = "open " + path + ": " + out.reason;
    return out;
  }
  platform::UniqueFd owned(fd);
  struct stat st{};
  // notRegular leaves error and reason empty; owned closes the descriptor on this return.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.outcome = ChosenFile::Outcome::notRegular;
    return out;
  }
  // A regular file never waits; whoever reads it expects the usual flags.
  int flags = ::fcntl(fd, F_GETFL);
  // If F_GETFL fails, the descriptor stays non-blocking.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  out.outcome = ChosenFile::Outcome::opened;
  out.fd = std::move(owned);
  return out;
}

}  // namespace toolkit
