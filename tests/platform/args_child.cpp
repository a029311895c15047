// A child for the process tests. It writes each argument it was given as
// "arg:" and the hex of its bytes, one line each, to standard output; then
// acts on its first argument:
//   --cwd            writes "cwd:" and its current folder
//   --env NAME       writes "env:" and the variable's value ("unset" when absent)
//   --exit N         ends with exit status N
//   --wait-for PATH  waits (at most ten minutes) until PATH exists
//   --pid-and-wait-for PATH
//                    writes "pid:" and its process id, then waits as above
//   --start-and-wait-for PATH
//                    starts itself with --pid-and-wait-for PATH, writes
//                    "child:" and that child's id, then "pid:" and its own,
//                    then waits as above
//   --signals        writes signalReport()
//   --trace TEXT     writes TEXT as a trace line (standard output)
//   --log TEXT       writes TEXT as a log line (standard error)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "args_child.h"
#include "platform/line_scanner.h"
#include "platform/log.h"
#include "platform/process.h"

namespace {

void writeLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::filesystem::path fromUtf8(const std::string& s) { return std::u8string(s.begin(), s.end()); }

void waitFor(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  writeLine("waiting");
  while (!std::filesystem::exists(fromUtf8(path)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = childArguments(argc, argv);
  static const char digits[] = "0123456789abcdef";
  for (const std::string& a : args) {
    std::string hex = "arg:";
    for (unsigned char c : a) {
      hex.push_back(digits[c >> 4]);
      hex.push_back(digits[c & 15]);
    }
    writeLine(hex);
  }
  if (args.size() >= 1 && args[0] == "--cwd") {
    std::u8string cwd = std::filesystem::current_path().u8string();
    writeLine("cwd:" + std::string(cwd.begin(), cwd.end()));
  }
  if (args.size() >= 2 && args[0] == "--env") {
    const char* value = std::getenv(args[1].c_str());
    writeLine(std::string("env:") + (value ? value : "unset"));
  }
  if (args.size() >= 2 && args[0] == "--trace") platform::writeTrace(args[1]);
  if (args.size() >= 2 && args[0] == "--log") platform::logLine(args[1]);
  if (args.size() >= 2 && args[0] == "--exit") return std::atoi(args[1].c_str());
  if (args.size() >= 1 && args[0] == "--signals") {
    for (const std::string& line : signalReport()) writeLine(line);
  }
  if (args.size() >= 2 && args[0] == "--pid-and-wait-for") {
    writeLine("pid:" + std::to_string(ownPid()));
    waitFor(args[1]);
  }
  if (args.size() >= 2 && args[0] == "--start-and-wait-for") {
    platform::ChildProcess child({ownPath(argv), "--pid-and-wait-for", args[1]});
    platform::PipeResult pipe = child.pipeStdout();
    if (!pipe.error.empty() || !child.start().empty()) return 2;
    platform::LineScanner scanner(std::move(pipe.readEnd));
    while (scanner.scan()) {
      std::string line(scanner.text());
      if (line.rfind("pid:", 0) == 0) {
        writeLine("child:" + line.substr(4));
        break;
      }
    }
    writeLine("pid:" + std::to_string(ownPid()));
    waitFor(args[1]);
    scanner.drain();
    child.wait();
  }
  if (args.size() >= 2 && args[0] == "--wait-for") waitFor(args[1]);
  return 0;
}
