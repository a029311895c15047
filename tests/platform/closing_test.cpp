// Closing is for good, so each case runs in a death test's process of its
// own and tells its findings through its exit status and standard error.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/closing.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "support.h"

namespace {

// Threads that do what the jobs do, over and over: make a folder, write into
// it, start a child from it, wait for the child, remove the folder. The long
// ones' children run until they are ended; the quick ones' end at once.
class Jobs {
 public:
  explicit Jobs(std::string never) : never_(std::move(never)) {}

  void start(int longJobs, int quickJobs) {
    for (int i = 0; i < longJobs + quickJobs; ++i) {
      std::thread([this, quick = i >= longJobs] { run(quick); }).detach();
    }
  }

  int started() const { return started_.load(); }
  int waited() const { return waited_.load(); }
  int killed() const { return killed_.load(); }

  std::vector<std::string> folders() {
    std::lock_guard lock(mutex_);
    return folders_;
  }

 private:
  void run(bool quick) {
    for (;;) {
      platform::TempDirResult made = platform::makeTempDir("sliventa-closing-test");
      if (!made.error.empty()) std::_Exit(3);
      {
        std::lock_guard lock(mutex_);
        folders_.push_back(made.dir.path());
      }
      const unsigned char byte[] = {'x'};
      platform::writeNewFile(platform::joinPath(made.dir.path(), "copy"), byte, 0644);
      platform::ChildProcess child(quick ? std::vector<std::string>{argsChild(), "--exit", "0"}
                                         : std::vector<std::string>{argsChild(), "--wait-for", never_});
      if (!child.start().empty()) std::_Exit(4);
      ++started_;
      std::string waitError = child.wait();
      ++waited_;
      if (!waitError.empty()) ++killed_;
      made.dir.remove();
    }
  }

  std::string never_;
  std::atomic<int> started_{0}, waited_{0}, killed_{0};
  std::mutex mutex_;
  std::vector<std::string> folders_;
};

// Closes amid jobs that keep making folders and starting children, then
// exits 0 when every child has ended and no folder is left, else 1.
void closeAmidJobs(const std::string& never) {
  auto* jobs = new Jobs(never);  // its threads outlive this function
  jobs->start(2, 4);
  bool busy = waitUntil([&] { return jobs->started() >= 20; });
  platform::endWorkLeftRunning();
  Findings findings;
  findings.check(busy, "the jobs got going");
  // The owners see their children end; a thread that was about to start
  // one or make a folder waits for the process end instead.
  findings.check(waitUntil([&] { return jobs->waited() == jobs->started(); }), "every child started has ended");
  findings.check(jobs->killed() >= 2, "the long jobs' children were ended");
  for (const std::string& folder : jobs->folders()) {
    findings.check(!std::filesystem::exists(fromUtf8(folder)), "no folder left: " + folder);
  }
  findings.exit();
}

}  // namespace

TEST(Closing, EndsEveryChildStillRunningAndRemovesEveryFolderStillThereAmidBusyJobs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::TempDirResult scratch = platform::makeTempDir("sliventa-closing-scratch");
  ASSERT_EQ(scratch.error, "");
  std::string never = platform::joinPath(scratch.dir.path(), "never");
  EXPECT_EXIT(closeAmidJobs(never), testing::ExitedWithCode(0), "");
}
