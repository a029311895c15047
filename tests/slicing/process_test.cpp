/*
 * These tests cover ChildProcess. A run is built from an argv vector, with an optional working
 * folder and environment entries. pipeStderr or pipeStdout is requested before start, a
 * LineScanner then reads that pipe to its end, and wait reports how the child ended. The pipe
 * error, start and wait all return an empty string on success; otherwise they return a message
 * such as "exit status 3", "signal: Killed" or "fork/exec <path>: <reason>". runShell runs a
 * script under /bin/sh -c so that each case can write to its error stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_scanner.h"
#include "platform/process.h"
#include "support.h"

namespace {

struct ShellRun {
  std::vector<std::string> errLines;
  std::string waitError;
};

// "sh" fills $0, so the extra arguments become $1 onward. All lines are read before wait is
// called.
ShellRun runShell(const std::string& script, std::vector<std::string> args = {}) {
  // The script is placed in argv as a single element, so /bin/sh receives it whole as the -c
  // operand.
  std::vector<std::string> argv{"/bin/sh", "-c", script, "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::ChildProcess child(argv);
  platform::PipeResult pipe = child.pipeStderr();
  EXPECT_EQ(pipe.error, "");
  EXPECT_EQ(child.start(), "");
  platform::LineScanner scanner(std::move(pipe.readEnd));
  ShellRun run;
  while (scanner.scan()) run.errLines.emplace_back(scanner.text());
  run.waitError = child.wait();
  return run;
}

}  // namespace

TEST(ChildProcess, PassesEachArgumentAsOneWithoutAShellAndPipesOnlyTheErrorStream) {
  // Each argument comes back in brackets exactly as given: the space, the empty string, the
  // quotes, $HOME, ; and * are all unchanged, so nothing split or expanded them. "to stdout" never
  // shows because only the error stream is piped. read ends with status 1 and an empty x.
  ShellRun run = runShell(
      R"(for a in "$@"; do printf '[%s]\n' "$a" >&2; done
         echo "to stdout"; read x; echo "stdin:$x:$?" >&2)",
      {"a b", "视频 文件.mp4", "", "'\"$HOME;*"});
  EXPECT_EQ(run.errLines, (std::vector<std::string>{"[a b]", "[视频 文件.mp4]", "[]",
                                                    "['\"$HOME;*]", "stdin::1"}));
  EXPECT_EQ(run.waitError, "");
}

TEST(ChildProcess, TellsHowTheChildEnded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"exit 0", ""},
      {"exit 3", "exit status 3"},
      {"exit 183", "exit status 183"},
      {"kill -9 $$", "signal: Killed"},
  };
  // kill -9 $$ kills the shell itself, so wait reports the signal by name instead of an exit
  // status.
  for (const auto& [script, expected] : cases) EXPECT_EQ(runShell(script).waitError, expected) << script;
}

TEST(ChildProcess, AProgramThatCannotStartGivesTheReason) {
  std::string notProgram = makeTestDir("process") + "/not-a-program";
  writeFile(notProgram, "data");
  // The second file exists but is not executable, so exec fails with Permission denied. In both
  // cases start returns the reason, while requesting the pipe still succeeds.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/nonexistent/ffmpeg", "fork/exec /nonexistent/ffmpeg: No such file or directory"},
      {notProgram, "fork/exec " + notProgram + ": Permission denied"},
  };
  for (const auto& [program, expected] : cases) {
    platform::ChildProcess child({program, "-i", "x"});
    EXPECT_EQ(child.pipeStderr().error, "");
    EXPECT_EQ(child.start(), expected);
  }
}

TEST(ChildProcess, CanPipeStandardOutputInsteadOfTheErrorStream) {
  // printf 'last' has no trailing LF and is still delivered as the last line. "err" goes to the
  // error stream, which is not piped here.
  platform::ChildProcess child({"/bin/sh", "-c", "echo out; echo err >&2; printf 'last'"});
  platform::PipeResult pipe = child.pipeStdout();
  ASSERT_EQ(pipe.error, "");
  ASSERT_EQ(child.start(), "");
  platform::LineScanner scanner(std::move(pipe.readEnd));
  std::vector<std::string> lines;
  while (scanner.scan()) lines.emplace_back(scanner.text());
  EXPECT_EQ(lines, (std::vector<std::string>{"out", "last"}));
  EXPECT_EQ(child.wait(), "");
}

// The child runs in the given folder, as pwd shows by printing dir unchanged. When setEnv is
// called twice for one name, the later value wins over both the first value and the inherited one.
// Variables that are not set keep their inherited value ("kept"). A value with a space and '='
// arrives whole.
TEST(ChildProcess, StartsInTheGivenFolderWithTheGivenVariablesOverTheInheritedOnes) {
  std::string dir = makeTestDir("process cwd %d");
  ::setenv("SLIVENTA_PROCESS_TEST", "inherited", 1);
  ::setenv("SLIVENTA_PROCESS_KEPT", "kept", 1);
  platform::ChildProcess child(
      {"/bin/sh", "-c", R"(pwd >&2; echo "$SLIVENTA_PROCESS_TEST|$SLIVENTA_PROCESS_KEPT|$SLIVENTA_NEW" >&2)"});
  child.setWorkingDir(dir);
  child.setEnv("SLIVENTA_PROCESS_TEST", "first");
  child.setEnv("SLIVENTA_PROCESS_TEST", "given");
  child.setEnv("SLIVENTA_NEW", "a b=c");
  platform::PipeResult pipe = child.pipeStderr();
  ASSERT_EQ(child.start(), "");
  platform::LineScanner scanner(std::move(pipe.readEnd));
  std::vector<std::string> lines;
  while (scanner.scan()) lines.emplace_back(scanner.text());
  // wait is called only after the scanner has reached end of input, which happens once the child
  // closes its error stream.
  EXPECT_EQ(child.wait(), "");
  EXPECT_EQ(lines, (std::vector<std::string>{dir, "given|kept|a b=c"}));
  // This process's own environment stays as it was.
  EXPECT_STREQ(::getenv("SLIVENTA_PROCESS_TEST"), "inherited");
  ::unsetenv("SLIVENTA_PROCESS_TEST");
  ::unsetenv("SLIVENTA_PROCESS_KEPT");
}
