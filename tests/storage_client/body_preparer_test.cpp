#include "body_preparer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// A folder of its own below the system's temporary folder, removed after.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "body-preparer-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::filesystem::path path(const std::string& name) const { return path_ / name; }
  std::filesystem::path write(const std::string& name, const std::string& data) const {
    std::ofstream(path(name), std::ios::binary) << data;
    return path(name);
  }

 private:
  std::filesystem::path path_;
};

const std::string abcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string abcMd5 = "900150983cd24fb0d6963f7d28e17f72";

}  // namespace

TEST(PrepareBody, HeldInMemoryUpToTheLimitStreamedAbove) {
  TempFolder folder;
  auto path = folder.write("abc.ts", "abc");
  auto pool = std::make_shared<BufferPool>(4);
  struct Case {
    std::uint64_t limit;
    bool inMemory;
    std::string md5;  // empty when streamed: taken from the bytes as they are sent
  } cases[] = {{3, true, abcMd5}, {1 << 20, true, abcMd5}, {2, false, ""}};
  for (const auto& c : cases) {
    PreparedBodyResult prepared = prepareBody(path, c.limit, *pool);
    ASSERT_EQ(prepared.error, "") << c.limit;
    EXPECT_EQ(prepared.body.inMemory(), c.inMemory) << c.limit;
    EXPECT_EQ(prepared.body.size(), 3u);
    EXPECT_EQ(prepared.body.sha256Hex, abcSha256) << c.limit;
    EXPECT_EQ(prepared.body.md5Hex, c.md5) << c.limit;
    if (c.inMemory) EXPECT_EQ(std::string(reinterpret_cast<const char*>(prepared.body.bytes.get()), 3), "abc");
    EXPECT_TRUE(prepared.body.source.fd);
  }

  PreparedBodyResult empty = prepareBody(folder.write("empty.ts", ""), 1 << 20, *pool);
  ASSERT_EQ(empty.error, "");
  EXPECT_TRUE(empty.body.inMemory());
  EXPECT_EQ(empty.body.md5Hex, "d41d8cd98f00b204e9800998ecf8427e");

  EXPECT_NE(prepareBody(folder.path("missing.ts"), 1 << 20, *pool).error, "");
}

TEST(BufferPool, ReusesReturnedBuffersAndKeepsAFew) {
  auto pool = std::make_shared<BufferPool>(1);
  unsigned char* first;
  {
    BufferPool::Buffer a = pool->acquire(2'000'000);
    BufferPool::Buffer b = pool->acquire(2'000'000);
    first = a.get();
    EXPECT_NE(a.get(), b.get());
  }  // both handed back; one is kept
  BufferPool::Buffer again = pool->acquire(1'900'000);  // smaller fits in a kept one
  EXPECT_TRUE(again);
  BufferPool::Buffer fresh = pool->acquire(1'900'000);
  EXPECT_NE(again.get(), fresh.get());
  BufferPool::Buffer larger = pool->acquire(8'000'000);
  EXPECT_NE(larger.get(), first);
}

TEST(BodyPreparer, EveryFileComesBackOnceAndWakesTheOwner) {
  TempFolder folder;
  constexpr std::size_t files = 40;
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  std::vector<BodyPreparer::Ready> ready;
  {
    BodyPreparer preparer(3, 1 << 20, 8, [&] {
      std::lock_guard lock(mutex);
      ++wakes;
      woken.notify_one();
    });
    for (std::size_t i = 0; i < files; ++i) {
      preparer.submit(i, i == 7 ? folder.path("missing") : folder.write(std::to_string(i), "abc"));
    }
    // Each result is pushed before its wake-up.
    std::unique_lock lock(mutex);
    woken.wait_for(lock, std::chrono::seconds(60), [&] { return wakes == static_cast<int>(files); });
    lock.unlock();
    ready = preparer.takeReady();
  }
  ASSERT_EQ(ready.size(), files);
  EXPECT_EQ(wakes, static_cast<int>(files));
  std::vector<bool> seen(files);
  for (const auto& done : ready) {
    ASSERT_LT(done.index, files);
    EXPECT_FALSE(seen[done.index]) << done.index;
    seen[done.index] = true;
    if (done.index == 7) {
      EXPECT_NE(done.result.error, "");
    } else {
      EXPECT_EQ(done.result.error, "") << done.index;
      EXPECT_EQ(done.result.body.md5Hex, abcMd5) << done.index;
    }
  }
}
