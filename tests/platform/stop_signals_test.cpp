// The tool's own signal handling, and what its children get of it. Each case
// changes its process for good, so it runs in a death test's process of its
// own and tells its findings through its exit status and standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/stop_signals.h"
#include "support.h"

namespace {

void holdThenWriteToABrokenPipeAndStartAChild() {
  platform::holdStopSignals();
  Findings findings;
  int fds[2];
  findings.check(::pipe(fds) == 0, "a pipe is made");
  ::close(fds[0]);
  errno = 0;
  // Without SIGPIPE ignored the process would end right here.
  findings.check(::write(fds[1], "x", 1) == -1 && errno == EPIPE, "a write nobody reads fails with EPIPE");
  ChildRun run = runChild({argsChild(), "--signals"});
  findings.check(run.startError.empty(), "the child starts");
  findings.check(run.lines.size() == 3, "the child reports");
  if (run.lines.size() == 3) {
    findings.check(run.lines[1] == "sigpipe:default", "the child's SIGPIPE is the default: " + run.lines[1]);
    findings.check(run.lines[2] == "blocked:", "the child blocks no signal: " + run.lines[2]);
  }
  findings.exit();
}

void holdThenSend(int signal) {
  platform::holdStopSignals();
  std::atomic<int> stops{0};
  platform::onStopSignal([&] { ++stops; });
  Findings findings;
  for (int expected = 1; expected <= 2; ++expected) {
    ::kill(::getpid(), signal);
    findings.check(waitUntil([&] { return stops.load() >= expected; }) && stops.load() == expected,
                   "each signal runs onStop once");
  }
  findings.exit();
}

}  // namespace

TEST(StopSignals, ABrokenPipeFailsTheWriteAndChildrenKeepTheDefaultHandling) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(holdThenWriteToABrokenPipeAndStartAChild(), testing::ExitedWithCode(0), "");
}

TEST(StopSignals, SigtermAndSigintRunTheStopActionInsteadOfEndingTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(holdThenSend(signal), testing::ExitedWithCode(0), "") << strsignal(signal);
  }
}
