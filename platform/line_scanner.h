#pragma once
// Reads a byte stream line by line: splits at each line feed and drops one
// carriage return directly before it (or at the very end of the stream); a
// last line without a line feed is delivered at the end. A line must fit with
// its line end into 65,536 bytes; a longer one stops the scanning. A read
// error counts as the end of the stream.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_stream.h"

namespace platform {

class LineScanner {
 public:
  static constexpr std::size_t bufferSize = 65536;

  explicit LineScanner(ReadStream stream);

  // Moves to the next line; false at the end of the stream or at a line too
  // long for the buffer. The line is text() until the next call.
  bool scan();
  std::string_view text() const { return line_; }
  bool tooLong() const { return tooLong_; }

  // Reads the rest of the stream and discards it.
  void drain();

  // The last non-empty line the stream carried, the drained part included
  // (cut at bufferSize bytes): what a failed writer said last.
  const std::string& lastLine() const { return lastLine_; }

 private:
  // Reads more into the buffer; false at the end of the stream.
  bool fill();
  void noteDrained(std::string_view bytes);

  ReadStream stream_;
  std::vector<char> buf_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool tooLong_ = false;
  std::string line_;
  std::string lastLine_;
  std::string drainPartial_;
};

}  // namespace platform
