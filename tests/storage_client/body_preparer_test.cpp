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

TEST(PrepareBody, BothDigestsOfTheWholeFileAndItsStamp) {
  TempFolder folder;
  std::vector<unsigned char> scratch;
  std::string large(700'000, 'a');  // more than one read piece
  large += "end";
  struct Case {
    std::string data;
    std::string sha256;
    std::string md5;
  } cases[] = {
      {"abc", abcSha256, abcMd5},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "d41d8cd98f00b204e9800998ecf8427e"},
  };
  for (const auto& c : cases) {
    PreparedBodyResult prepared = prepareBody(folder.write("f.ts", c.data), scratch);
    ASSERT_EQ(prepared.error, "") << c.data;
    EXPECT_EQ(prepared.body.size(), c.data.size());
    EXPECT_EQ(prepared.body.sha256Hex, c.sha256);
    EXPECT_EQ(prepared.body.md5Hex, c.md5);
    EXPECT_TRUE(prepared.body.source.fd);
  }
  PreparedBodyResult big = prepareBody(folder.write("big.ts", large), scratch);
  ASSERT_EQ(big.error, "");
  BodyDigester whole;
  whole.update(large.data(), large.size());
  BodyDigests expected = whole.finish();
  EXPECT_EQ(big.body.sha256Hex, expected.sha256Hex);
  EXPECT_EQ(big.body.md5Hex, expected.md5Hex);

  EXPECT_NE(prepareBody(folder.path("missing.ts"), scratch).error, "");
}

TEST(BodyPreparer, EveryFileComesBackOnceAndWakesTheOwner) {
  TempFolder folder;
  constexpr std::size_t files = 40;
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  std::vector<BodyPreparer::Ready> ready;
  {
    BodyPreparer preparer(3, [&] {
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
