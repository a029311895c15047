/*
 * These tests push bytes through a real pipe into a LineScanner. PipeFeed creates the pipe and
 * gives the read end to the scanner. A thread writes every byte to the write end and then closes
 * it, so the scanner sees end of input once the bytes are used up. lines() calls scan() until it
 * returns false and collects text() after each call. The cases cover where lines split, the
 * 65535-byte line limit reported by tooLong(), and how drain() and lastLine() behave once a long
 * line has stopped the scan.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/fd_stream.h"
#include "platform/line_scanner.h"
#include "support.h"

using platform::LineScanner;

namespace {

// A scanner over a pipe that a thread fills with bytes and then closes.
struct PipeFeed {
  // The member has to exist before the pipe does, so it starts over an empty ReadStream and the
  // constructor replaces it.
  LineScanner scanner{platform::ReadStream()};
  std::thread writer;
  explicit PipeFeed(std::string bytes) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    scanner = LineScanner(platform::makeFdReadStream(platform::UniqueFd(fds[0])));
    // A write may take only part of the bytes, so the loop goes on from off. An error or a
    // zero-byte write ends the loop, but the fd is still closed, so the reader always reaches end
    // of input.
    writer = std::thread([fd = fds[1], bytes = std::move(bytes)] {
      std::size_t off = 0;
      while (off < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
      }
      close(fd);
    });
  }
  // The destructor body runs before the scanner closes its read end, so join returns only after
  // the writer has put every byte into the pipe. A scanner that stops reading early must be
  // drained, or this join blocks on a full pipe.
  ~PipeFeed() { writer.join(); }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    while (scanner.scan()) out.emplace_back(scanner.text());
    return out;
  }
};

}  // namespace

// Only one CR directly before the LF is dropped, so "a\r\r\n" keeps "a\r". CRs inside a line stay.
// A final CR with no LF is also dropped: "last\r" gives "last", and "\r" gives one empty line.
// Empty input gives no lines, and UTF-8 passes through byte for byte.
TEST(LineScanner, SplitsAtLineFeedsAndDropsOneCarriageReturnBeforeThem) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"frame= 1\rframe= 2\r[out#0/hls] video\n", {"frame= 1\rframe= 2\r[out#0/hls] video"}},
      {"a\r\r\n", {"a\r"}},
      {"last\r", {"last"}},
      {"\r", {""}},
      {"视频 文件\n", {"视频 文件"}},
  };
  for (const Case& c : cases) {
    PipeFeed feed(c.bytes);
    EXPECT_EQ(feed.lines(), c.lines) << testing::PrintToString(c.bytes);
  }
}

// The limit counts every byte before the LF, including a CR. So 65534 x plus CR makes 65535 bytes
// and fits, while 65535 x plus CR makes 65536 and stops the scan before any line. In "first\n" +
// over, the first line is still delivered before the stop.
TEST(LineScanner, ALineFitsUpTo65535BytesBeforeItsLineFeed) {
  struct Case {
    std::string bytes;
    std::size_t delivered;  // lines delivered before the scanner stops
    bool tooLong;
  };
  const std::string fits(65535, 'x'), over(65536, 'x');
  const std::vector<Case> cases = {
      {fits + "\nnext\n", 2, false},
      {fits.substr(1) + "\r\nnext\n", 2, false},  // the CR counts in
      {fits, 1, false},                           // last line without LF
      {over + "\nnext\n", 0, true},
      {fits + "\r\nnext\n", 0, true},
      {"first\n" + over, 1, true},
  };
  for (const Case& c : cases) {
    PipeFeed feed(c.bytes);
    // The input size is printed instead of the bytes, because the bytes are too long to show.
    EXPECT_EQ(feed.lines().size(), c.delivered) << c.bytes.size();
    EXPECT_EQ(feed.scanner.tooLong(), c.tooLong) << c.bytes.size();
  }
}

TEST(LineScanner, DrainReadsTheRestToItsEndAndKeepsTheLastWords) {
  // Far more than a pipe holds: the writer only finishes if it is drained.
  std::string tail;
  for (int i = 0; i < 20000; ++i) tail += "frame=" + std::to_string(i) + "\r";
  tail += "\n" + std::string(100000, 'y') + "\n[hls] failed to rename\nConversion failed!\r\n\n";
  PipeFeed feed(std::string(70000, 'x') + "\n" + tail);
  // The 70000-byte first line fails the first scan at once.
  EXPECT_FALSE(feed.scanner.scan());
  EXPECT_TRUE(feed.scanner.tooLong());
  // drain reads the CR-joined frame counters and the 100000-byte line to end of input, without the
  // length limit stopping it. lastLine is then the last non-empty line with its trailing CR
  // removed.
  feed.scanner.drain();
  EXPECT_FALSE(feed.scanner.scan());
  EXPECT_EQ(feed.scanner.lastLine(), "Conversion failed!");

  PipeFeed scanned("one\ntwo\n\n");
  EXPECT_EQ(scanned.lines(), (std::vector<std::string>{"one", "two", ""}));
  // lastLine also skips a final empty line after ordinary scanning, so it gives "two" and not "".
  EXPECT_EQ(scanned.scanner.lastLine(), "two");
}
