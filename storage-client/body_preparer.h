#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_digest.h"
#include "source_file.h"

// A file made ready to send: open, stamped, and its SHA-256 (for the
// signature) and MD5 taken in one pass. The body is then streamed from the
// same descriptor. The server's ETag, the MD5 of what it received, is checked
// against this MD5, so bytes sent that differ from the bytes hashed fail the
// file, and so does a stamp that changed meanwhile.
struct PreparedBody {
  SourceFile source;
  std::string sha256Hex;
  std::string md5Hex;
  std::uint64_t size() const { return source.stamp.size; }
};

struct PreparedBodyResult {
  PreparedBody body;
  std::string error;  // empty on success
};

// `scratch` is the read buffer, kept by the caller from file to file (a fresh
// one would cost a page fault per page each time).
PreparedBodyResult prepareBody(const std::filesystem::path& path, std::vector<unsigned char>& scratch);

// Prepares bodies on worker threads, so that reading and hashing never hold
// up the transfers. `onReady` runs on a worker after each result (it wakes
// the transfer loop); results are collected with takeReady().
class BodyPreparer {
 public:
  struct Ready {
    std::size_t index;
    PreparedBodyResult result;
  };

  BodyPreparer(int workers, std::function<void()> onReady);
  ~BodyPreparer();  // abandons the queue, finishes what is under way, joins
  BodyPreparer(const BodyPreparer&) = delete;
  BodyPreparer& operator=(const BodyPreparer&) = delete;

  void submit(std::size_t index, std::filesystem::path path);
  std::vector<Ready> takeReady();

 private:
  void work();

  std::function<void()> onReady_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  std::deque<std::pair<std::size_t, std::filesystem::path>> queue_;
  std::vector<Ready> ready_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Worker threads for a run of `files` files on this machine: enough to keep
// ahead of the transfers, leaving a core to the transfer loop.
int preparerThreadCount(std::size_t files);
