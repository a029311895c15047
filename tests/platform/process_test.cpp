/*
 * Runs the args_child test program through platform::ChildProcess, mostly by way of runChild, and
 * judges what the child reports on its standard output. That covers the arguments it received, its
 * working folder and variables, its exit status, and whether a pipe reaches a second child. Each
 * run puts argsChild() first in the argument vector and sets folder or variables before start().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "nasty_args.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "support.h"

TEST(ChildProcess, EveryNastyArgumentReachesTheChildIntact) {
  std::vector<std::string> args{argsChild()};
  std::vector<std::string> expected;
  for (const NastyArg& c : nastyArgs) {
    args.push_back(c.arg);
    expected.push_back(c.arg);
  }
  ChildRun run = runChild(args);
  ASSERT_EQ(run.startError, "");
  // args() keeps only the lines that start with arg:, so other lines the child prints do not
  // disturb this comparison of the whole batch in order.
  EXPECT_EQ(run.args(), expected);
  EXPECT_EQ(run.waitError, "");

  // One at a time too, so that a neighbour cannot hide a lost boundary.
  for (const NastyArg& c : nastyArgs) {
    EXPECT_EQ(runChild({argsChild(), c.arg}).args(), std::vector<std::string>{c.arg}) << c.quoted;
  }
}

TEST(ChildProcess, TellsTheExitStatus) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", ""},
      {"3", "exit status 3"},
      {"183", "exit status 183"},
  };
  for (const auto& [code, expected] : cases) {
    // Exit code 0 gives an empty wait error, and any other code gives exit status followed by the
    // number.
    EXPECT_EQ(runChild({argsChild(), "--exit", code}).waitError, expected) << code;
  }
}

TEST(ChildProcess, AMissingProgramGivesTheOperationThePathAndAReason) {
  platform::TempDirResult scratch = platform::makeTempDir("sliventa-process-test");
  ASSERT_EQ(scratch.error, "");
  std::string missing = scratch.dir.path() + "/缺少的 程序.exe";
  platform::ChildProcess child({missing, "-i", "x"});
  EXPECT_EQ(child.pipeStderr().error, "");
  std::string error = child.start();
  // rfind at position 0 is a starts-with test: the error must open with the operation and the full
  // path, and the next check demands a reason after them. wait() on a child that never started has
  // its own fixed text.
  EXPECT_EQ(error.rfind("fork/exec " + missing + ": ", 0), 0u) << error;
  EXPECT_GT(error.size(), ("fork/exec " + missing + ": ").size()) << error;
  EXPECT_EQ(child.wait(), "exec: not started");
}

TEST(ChildProcess, StartsInTheGivenFolderWithTheGivenVariables) {
  platform::TempDirResult scratch = platform::makeTempDir("sliventa-process-test");
  ASSERT_EQ(scratch.error, "");
  std::string dir = scratch.dir.path() + "/工作 目录";
  std::filesystem::create_directory(fromUtf8(dir));

  ChildRun inDir = runChild({argsChild(), "--cwd"}, [&](platform::ChildProcess& c) { c.setWorkingDir(dir); });
  ASSERT_EQ(inDir.startError, "");
  ASSERT_EQ(inDir.lines.size(), 2u);
  // Four characters of prefix are skipped, and both sides go through fromUtf8, so paths are
  // compared rather than raw strings.
  EXPECT_EQ(fromUtf8(inDir.lines[1].substr(4)), fromUtf8(dir));

  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> set;
    std::string expected;
  } cases[] = {
      {"SLIVENTA_PLATFORM_NEW", {{"SLIVENTA_PLATFORM_NEW", "a b=c"}}, "env:a b=c"},
      {"SLIVENTA_PLATFORM_NEW", {{"SLIVENTA_PLATFORM_NEW", "first"}, {"SLIVENTA_PLATFORM_NEW", "given"}}, "env:given"},
      {"SLIVENTA_PLATFORM_UNSET", {{"SLIVENTA_PLATFORM_NEW", "x"}}, "env:unset"},
      // Inherited variables stay beside the given ones.
      {"PATH", {{"SLIVENTA_PLATFORM_NEW", "x"}}, std::string("env:") + std::getenv("PATH")},
  };
  for (const Case& c : cases) {
    ChildRun run = runChild({argsChild(), "--env", c.name}, [&](platform::ChildProcess& child) {
      for (const auto& [name, value] : c.set) child.setEnv(name, value);
    });
    // With --env the variable's report is the third line. Setting one name twice must keep the
    // last value, and a name never set reads as unset.
    ASSERT_EQ(run.lines.size(), 3u) << c.name;
    EXPECT_EQ(run.lines[2], c.expected);
  }
  // setEnv touches only the child's environment, not this process's.
  EXPECT_EQ(std::getenv("SLIVENTA_PLATFORM_NEW"), nullptr);
}

TEST(ChildProcess, APipeReachesOnlyItsOwnChild) {
  platform::TempDirResult signals = platform::makeTempDir("sliventa-signals");
  ASSERT_EQ(signals.error, "");
  std::string stop = platform::joinPath(signals.dir.path(), "stop");

  // The long-running child starts while the quick one's pipe is open: if it
  // kept a copy of that pipe's write end, the quick one's reader would not
  // see the end until the long one ended.
  platform::ChildProcess quick({argsChild(), "quick"});
  platform::PipeResult quickPipe = quick.pipeStdout();
  platform::ChildProcess slow({argsChild(), "--wait-for", stop});
  platform::PipeResult slowPipe = slow.pipeStdout();
  ASSERT_EQ(slow.start(), "");
  ASSERT_EQ(quick.start(), "");

  std::atomic<bool> quickEnded{false};
  std::string quickOutput;
  std::thread reader([&] {
    quickOutput = readAll(quickPipe.readEnd);
    quickEnded = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polling against a sixty-second deadline instead of joining turns a leaked write end into a
  // failed expectation rather than a hang. The reader is joined only after the stop file lets the
  // slow child end.
  while (!quickEnded && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(quickEnded);

  const unsigned char none[] = {0};
  ASSERT_EQ(platform::writeNewFile(stop, {none, 0}, 0644), "");
  reader.join();
  EXPECT_NE(quickOutput.find("arg:717569636b"), std::string::npos) << quickOutput;
  readAll(slowPipe.readEnd);
  EXPECT_EQ(quick.wait(), "");
  EXPECT_EQ(slow.wait(), "");
}
