#pragma once
// A child process started from an argument list, without a shell. Its
// standard input is the null device; one of its output streams, or both
// together, go to a pipe when asked for, every other to the null device. It
// inherits the current folder and the environment unless told otherwise
// before start(). On Windows it gets no console window of its own, and it
// ends when this process ends, however that happens.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/read_stream.h"

namespace platform {

struct PipeResult {
  ReadStream readEnd;
  std::string error;  // empty on success
};

class ChildProcess {
 public:
  // args[0] is the program's path; every argument reaches the child as one.
  explicit ChildProcess(std::vector<std::string> args);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Reaps a started child that nobody waited for (blocks until it ends).
  ~ChildProcess();

  // Connects the error stream to a new pipe, before start(); the caller
  // keeps the read end.
  PipeResult pipeStderr();
  // The same for standard output instead; the error stream then goes to the
  // null device.
  PipeResult pipeStdout();
  // Both output streams into one new pipe, in the order the child writes
  // them, before start().
  PipeResult pipeOutput();

  // Starts the child in this folder instead of the current one.
  void setWorkingDir(std::string dir);
  // Sets one variable in the child's environment, over an inherited one of
  // the same name; this process's own environment is not touched.
  void setEnv(std::string name, std::string value);

  // Empty on success, else why the program did not start. Once the tool is
  // closing (see closing.h) it starts nothing and waits for the process end.
  std::string start();

  // Waits for the child to end: empty for exit status 0, else "exit status N",
  // "signal: NAME" or why the wait failed.
  std::string wait();

 private:
  struct Native;  // the pipe's write end and the started child

  std::vector<std::string> args_;
  std::string workingDir_;
  std::vector<std::pair<std::string, std::string>> env_;
  std::unique_ptr<Native> native_;
};

// Ends every started child that nobody has waited for yet and waits, a few
// seconds at most, until each has ended; no child starts afterwards. The
// owners still wait for theirs as usual. Part of endWorkLeftRunning.
void endLiveChildren();

}  // namespace platform
