/*
 * Backs ReadStream on POSIX with an owned file descriptor: makeFdReadStream wraps a descriptor,
 * and readSome reads from it, retrying when a signal interrupts the read.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/fd_stream.h"

namespace platform {

struct ReadStream::Native {
  UniqueFd fd;
};

ReadStream::ReadStream() = default;
ReadStream::ReadStream(std::unique_ptr<Native> native) : native_(std::move(native)) {}
ReadStream::ReadStream(ReadStream&& other) noexcept = default;
ReadStream& ReadStream::operator=(ReadStream&& other) noexcept = default;
ReadStream::~ReadStream() = default;

std::ptrdiff_t ReadStream::readSome(char* buffer, std::size_t size) {
  // A default-made or moved-from stream has no Native and reads as the end.
  if (!native_ || !native_->fd) return 0;
  for (;;) {
    ssize_t n = ::read(native_->fd.get(), buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ReadStream makeFdReadStream(UniqueFd fd) {
  return ReadStream(std::make_unique<ReadStream::Native>(ReadStream::Native{std::move(fd)}));
}

}  // namespace platform
