/*
 * A LineScanner keeps unread bytes in buf_ between start_ and end_. scan finds the next line feed
 * there, calling fill to compact and read more, and copies the line into line_. drain consumes the
 * rest without keeping lines, feeding noteDrained so that lastLine_ still tracks the last
 * non-empty line.
 */
#include "platform/line_scanner.h"

#include <algorithm>
#include <cstring>


namespace platform {
namespace {

std::string_view dropCR(std::string_view s) {
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

}  // namespace

LineScanner::LineScanner(ReadStream stream) : stream_(std::move(stream)), buf_(bufferSize) {}

bool LineScanner::fill() {
  if (eof_) return false;
  if (start_ > 0) {
    // Moves the unread tail to the front so the read gets all the free space at the end.
    std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  std::ptrdiff_t n = stream_.readSome(buf_.data() + end_, buf_.size() - end_);
  if (n > 0) {
    end_ += static_cast<std::size_t>(n);
    return true;
  }
  eof_ = true;  // the end, or a failed read
  return false;
}

bool LineScanner::scan() {
  if (tooLong_) return false;
  for (;;) {
    auto first = buf_.begin() + static_cast<std::ptrdiff_t>(start_);
    auto last = buf_.begin() + static_cast<std::ptrdiff_t>(end_);
    auto nl = std::find(first, last, '\n');
    if (nl != last) {
      line_.assign(dropCR(std::string_view(&*first, static_cast<std::size_t>(nl - first))));
      // Skips past the line feed: "ab\r\ncd" yields "ab" and leaves start_ at "cd".
      start_ = static_cast<std::size_t>(nl - buf_.begin()) + 1;
      break;
    }
    if (eof_) {
      if (start_ == end_) return false;
      line_.assign(dropCR(std::string_view(buf_.data() + start_, end_ - start_)));
      start_ = end_;
      break;
    }
    // A full buffer with no line feed from its first byte means the line can never fit.
    if (start_ == 0 && end_ == buf_.size()) {
      tooLong_ = true;
      return false;
    }
    fill();
  }
  if (!line_.empty()) lastLine_ = line_;
  return true;
}

void LineScanner::noteDrained(std::string_view bytes) {
  while (!bytes.empty()) {
    auto nl = bytes.find('\n');
    std::string_view piece = bytes.substr(0, nl);
    // Each partial line is capped at bufferSize bytes; the excess is dropped while the scan still
    // looks for the line feed.
    std::size_t room = bufferSize - drainPartial_.size();
    drainPartial_.append(piece.substr(0, std::min(room, piece.size())));
    if (nl == std::string_view::npos) return;
    std::string_view done = dropCR(drainPartial_);
    if (!done.empty()) lastLine_.assign(done);
    drainPartial_.clear();
    bytes.remove_prefix(nl + 1);
  }
}

void LineScanner::drain() {
  noteDrained(std::string_view(buf_.data() + start_, end_ - start_));
  start_ = end_ = 0;
  while (fill()) {
    noteDrained(std::string_view(buf_.data(), end_));
    end_ = 0;
  }
  std::string_view rest = dropCR(drainPartial_);
  if (!rest.empty()) lastLine_.assign(rest);
  drainPartial_.clear();
}

}  // namespace platform
