#include <climits>

#include "platform/win32_support.h"

namespace platform {

struct ReadStream::Native {
  UniqueHandle handle;
  // A writer's empty write reads as 0 bytes from a pipe, which is not its end.
  bool pipe = false;
};

ReadStream::ReadStream() = default;
ReadStream::ReadStream(std::unique_ptr<Native> native) : native_(std::move(native)) {}
ReadStream::ReadStream(ReadStream&& other) noexcept = default;
ReadStream& ReadStream::operator=(ReadStream&& other) noexcept = default;
ReadStream::~ReadStream() = default;

std::ptrdiff_t ReadStream::readSome(char* buffer, std::size_t size) {
  if (!native_ || !native_->handle) return 0;
  DWORD got = 0;
  DWORD want = size > UINT_MAX ? UINT_MAX : static_cast<DWORD>(size);
  for (;;) {
    if (!::ReadFile(native_->handle.get(), buffer, want, &got, nullptr)) {
      // The writer closed its end: the end of the stream, not a failure.
      return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    if (got > 0 || !native_->pipe || want == 0) return got;
  }
}

ReadStream makeHandleReadStream(UniqueHandle handle) {
  bool pipe = ::GetFileType(handle.get()) == FILE_TYPE_PIPE;
  return ReadStream(std::make_unique<ReadStream::Native>(ReadStream::Native{std::move(handle), pipe}));
}

}  // namespace platform
