#pragma once
// The read end of a pipe or another byte stream, owned and closed when
// destroyed. Only the platform layer makes one.
#include <cstddef>
#include <memory>

namespace platform {

class ReadStream {
 public:
  struct Native;

  // An empty stream: every read reports the end.
  ReadStream();
  explicit ReadStream(std::unique_ptr<Native> native);
  ReadStream(ReadStream&& other) noexcept;
  ReadStream& operator=(ReadStream&& other) noexcept;
  ~ReadStream();

  // Reads up to size bytes, again after an interruption: the count read, 0 at
  // the end of the stream, -1 on a failed read.
  std::ptrdiff_t readSome(char* buffer, std::size_t size);

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace platform
