#pragma once
// Helpers of the platform tests, the same on every platform.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

// Paths stay UTF-8 text: a narrow std::filesystem path would go through
// Windows' ANSI code page.
std::filesystem::path fromUtf8(const std::string& path);
std::string toUtf8(const std::filesystem::path& path);

// The whole file, byte for byte.
std::string readBytes(const std::string& path);

// Everything the stream carries up to its end.
std::string readAll(platform::ReadStream& stream);

// The absolute path of the test child (args_child), beside the tests.
std::string argsChild();

struct ChildRun {
  std::string startError;
  std::vector<std::string> lines;  // standard output, line by line
  std::string waitError;
  std::vector<std::string> args() const;  // the "arg:" lines decoded
};

// Polls condition until it holds, for a minute at most; whether it held.
bool waitUntil(const std::function<bool()>& condition);

// What a death test's process found: each check that did not hold is named
// on standard error, and exit() ends the process with status 0 only when
// every check held.
class Findings {
 public:
  void check(bool held, const std::string& what);
  [[noreturn]] void exit();

 private:
  int failures_ = 0;
};

// Runs the program with its standard output piped; prepare may set the
// working folder or variables before the start.
ChildRun runChild(const std::vector<std::string>& args,
                  const std::function<void(platform::ChildProcess&)>& prepare = {});
