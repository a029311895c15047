#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "file_digest.h"
#include "source_file.h"

// Memory for whole files, handed back for the next file when one is done
// with: a fresh allocation of megabytes costs a page fault per page, and
// more than the copy into it. Keeps at most `keep` free buffers.
class BufferPool : public std::enable_shared_from_this<BufferPool> {
 public:
  class Buffer {
   public:
    Buffer() = default;
    Buffer(Buffer&&) noexcept = default;
    Buffer& operator=(Buffer&& other) noexcept {
      release();
      bytes_ = std::move(other.bytes_);
      capacity_ = other.capacity_;
      pool_ = std::move(other.pool_);
      return *this;
    }
    ~Buffer() { release(); }
    unsigned char* get() const { return bytes_.get(); }
    explicit operator bool() const { return bytes_ != nullptr; }

   private:
    friend class BufferPool;
    void release();
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t capacity_ = 0;
    std::shared_ptr<BufferPool> pool_;
  };

  explicit BufferPool(std::size_t keep) : keep_(keep) {}
  Buffer acquire(std::size_t size);  // thread-safe

 private:
  void giveBack(std::unique_ptr<unsigned char[]> bytes, std::size_t capacity);

  std::mutex mutex_;
  std::size_t keep_;
  std::vector<std::pair<std::unique_ptr<unsigned char[]>, std::size_t>> free_;
};

// A file made ready to send: open, stamped and hashed. A file of at most
// the in-memory limit is read once, whole, and sent from memory, so the bytes
// sent are the bytes hashed; a larger one is hashed in a first pass and
// streamed from the same descriptor, its MD5 taken from the bytes sent.
struct PreparedBody {
  SourceFile source;
  BufferPool::Buffer bytes;  // the whole file, or empty when streamed
  std::string sha256Hex;
  std::string md5Hex;  // of `bytes`; empty when streamed
  std::uint64_t size() const { return source.stamp.size; }
  bool inMemory() const { return static_cast<bool>(bytes); }
};

struct PreparedBodyResult {
  PreparedBody body;
  std::string error;  // empty on success
};

inline constexpr std::uint64_t defaultInMemoryLimit = 8 << 20;

PreparedBodyResult prepareBody(const std::filesystem::path& path, std::uint64_t inMemoryLimit, BufferPool& pool);

// Prepares bodies on worker threads, so that reading and hashing never hold
// up the transfers. `onReady` runs on a worker after each result (it wakes
// the transfer loop); results are collected with takeReady().
class BodyPreparer {
 public:
  struct Ready {
    std::size_t index;
    PreparedBodyResult result;
  };

  // `keepBuffers`: how many bodies' memory to keep for reuse.
  BodyPreparer(int workers, std::uint64_t inMemoryLimit, std::size_t keepBuffers, std::function<void()> onReady);
  ~BodyPreparer();  // abandons the queue, finishes what is under way, joins
  BodyPreparer(const BodyPreparer&) = delete;
  BodyPreparer& operator=(const BodyPreparer&) = delete;

  void submit(std::size_t index, std::filesystem::path path);
  std::vector<Ready> takeReady();

 private:
  void work();

  std::uint64_t inMemoryLimit_;
  std::shared_ptr<BufferPool> pool_;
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
