/*
 * Opens, hashes and checks upload files, either directly through prepareBody or on a pool of
 * workers. submit queues an (index, path) pair under one mutex, and an idle worker runs
 * prepareBody with its own scratch buffer, stores the result and calls onReady. Results arrive in
 * completion order, so the index tells which file each one belongs to.
 */
#include "body_preparer.h"

#include <algorithm>

namespace {

// Small enough to stay in cache while both digests read it.
constexpr std::size_t pieceSize = 256 << 10;

}  // namespace

PreparedBodyResult prepareBody(const std::filesystem::path& path, std::vector<unsigned char>& scratch) {
  PreparedBodyResult result;
  SourceFileResult opened = openSourceFile(path);
  if (!opened.error.empty()) {
    result.error = opened.error;
    return result;
  }
  PreparedBody& body = result.body;
  body.source = std::move(opened.file);
  scratch.resize(pieceSize);

  BodyDigester digester;
  const std::uint64_t size = body.size();
  // Reads by offset from the open descriptor up to the stamped size, so bytes appended after
  // opening are never hashed. A zero read before that size means the file shrank.
  for (std::uint64_t offset = 0; offset < size;) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, size - offset));
    std::string reason;
    std::ptrdiff_t got = body.source.fd.readAt(offset, scratch.data(), wanted, &reason);
    if (got <= 0) {
      result.error = got < 0 ? reason : "the file became shorter while it was read";
      return result;
    }
    digester.update(scratch.data(), static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  BodyDigests digests = digester.finish();
  if (digests.sha256Hex.empty() || digests.md5Hex.empty()) {
    result.error = "cannot compute the file's digests";
    return result;
  }
  body.sha256Hex = std::move(digests.sha256Hex);
  body.md5Hex = std::move(digests.md5Hex);
  // The stamp check comes after hashing, so a change made during the read still fails the file
  // even though both digests are set.
  if (auto changed = checkUnchanged(body.source); !changed.empty()) result.error = changed;
  return result;
}

BodyPreparer::BodyPreparer(int workers, std::function<void()> onReady) : onReady_(std::move(onReady)) {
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
  std::vector<unsigned char> scratch;
  for (;;) {
    std::pair<std::size_t, std::filesystem::path> job;
    {
      std::unique_lock lock(mutex_);
      // Stopping wins over queued work, and the destructor also clears the queue, so no new file
      // starts once destruction begins.
      wanted_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    PreparedBodyResult result = prepareBody(job.second, scratch);
    {
      std::lock_guard lock(mutex_);
      ready_.push_back({job.first, std::move(result)});
    }
    // onReady runs outside the lock, so it may call takeReady or submit without deadlocking on the
    // non-recursive mutex.
    onReady_();
  }
}

// With 8 cores, 7 is clamped to 4. Then 10 files give 4 workers, 2 files give 2, and 0 files still
// give 1.
int preparerThreadCount(std::size_t files) {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::size_t wanted = std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
  return static_cast<int>(std::clamp<std::size_t>(files, 1, wanted));
}
