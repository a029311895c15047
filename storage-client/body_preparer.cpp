#include "body_preparer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Hashed as it is read, while it is still in cache.
constexpr std::size_t pieceSize = 256 << 10;
constexpr std::size_t reuseStep = 512 << 10;

// Reads [offset, offset + size) into `into`; empty on success.
std::string readAt(int fd, unsigned char* into, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::strerror(errno);
    if (got == 0) return "the file became shorter while it was read";
    into += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return {};
}

}  // namespace

void BufferPool::Buffer::release() {
  if (bytes_ && pool_) pool_->giveBack(std::move(bytes_), capacity_);
  bytes_.reset();
  pool_.reset();
}

BufferPool::Buffer BufferPool::acquire(std::size_t size) {
  Buffer buffer;
  buffer.pool_ = shared_from_this();
  {
    std::lock_guard lock(mutex_);
    auto fits = std::find_if(free_.begin(), free_.end(), [&](const auto& entry) { return entry.second >= size; });
    if (fits != free_.end()) {
      buffer.bytes_ = std::move(fits->first);
      buffer.capacity_ = fits->second;
      free_.erase(fits);
      return buffer;
    }
  }
  // Rounded up, so that files of about one size can share buffers.
  buffer.capacity_ = std::max<std::size_t>(1, (size + reuseStep - 1) / reuseStep * reuseStep);
  buffer.bytes_.reset(new unsigned char[buffer.capacity_]);
  return buffer;
}

void BufferPool::giveBack(std::unique_ptr<unsigned char[]> bytes, std::size_t capacity) {
  std::lock_guard lock(mutex_);
  if (free_.size() < keep_) free_.emplace_back(std::move(bytes), capacity);
}

PreparedBodyResult prepareBody(const std::filesystem::path& path, std::uint64_t inMemoryLimit, BufferPool& pool) {
  PreparedBodyResult result;
  SourceFileResult opened = openSourceFile(path);
  if (!opened.error.empty()) {
    result.error = opened.error;
    return result;
  }
  PreparedBody& body = result.body;
  body.source = std::move(opened.file);
  const std::uint64_t size = body.size();
  const bool inMemory = size <= inMemoryLimit;
  std::unique_ptr<unsigned char[]> streamPiece;
  if (inMemory) {
    body.bytes = pool.acquire(static_cast<std::size_t>(size));
  } else {
    streamPiece.reset(new unsigned char[pieceSize]);
  }

  BodyDigester digester;
  if (!inMemory) digester.skipMd5();  // taken from the bytes as they are sent
  for (std::uint64_t offset = 0; offset < size;) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, size - offset));
    unsigned char* into = inMemory ? body.bytes.get() + offset : streamPiece.get();
    if (auto error = readAt(body.source.fd.get(), into, piece, offset); !error.empty()) {
      result.error = error;
      return result;
    }
    digester.update(into, piece);
    offset += piece;
  }
  BodyDigests digests = digester.finish();
  body.sha256Hex = std::move(digests.sha256Hex);
  body.md5Hex = std::move(digests.md5Hex);
  if (auto changed = checkUnchanged(body.source); !changed.empty()) result.error = changed;
  return result;
}

BodyPreparer::BodyPreparer(int workers, std::uint64_t inMemoryLimit, std::size_t keepBuffers,
                           std::function<void()> onReady)
    : inMemoryLimit_(inMemoryLimit), pool_(std::make_shared<BufferPool>(keepBuffers)), onReady_(std::move(onReady)) {
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

BodyPreparer::~BodyPreparer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wanted_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void BodyPreparer::submit(std::size_t index, std::filesystem::path path) {
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(index, std::move(path));
  }
  wanted_.notify_one();
}

std::vector<BodyPreparer::Ready> BodyPreparer::takeReady() {
  std::lock_guard lock(mutex_);
  return std::exchange(ready_, {});
}

void BodyPreparer::work() {
  for (;;) {
    std::pair<std::size_t, std::filesystem::path> job;
    {
      std::unique_lock lock(mutex_);
      wanted_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    PreparedBodyResult result = prepareBody(job.second, inMemoryLimit_, *pool_);
    {
      std::lock_guard lock(mutex_);
      ready_.push_back({job.first, std::move(result)});
    }
    onReady_();
  }
}

int preparerThreadCount(std::size_t files) {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::size_t wanted = std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
  return static_cast<int>(std::clamp<std::size_t>(files, 1, wanted));
}
