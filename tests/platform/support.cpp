/*
 * Gives the platform tests their common helpers. runChild ties most of them together: it lets
 * prepare configure the ChildProcess, takes the standard output pipe before start(), scans lines
 * until the pipe ends, then waits. ChildRun::args later turns the child's arg: lines back into the
 * bytes it got.
 */
#include "support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/line_scanner.h"

// Copying each byte into a char8_t string makes the path read the text as UTF-8 whatever the
// narrow code page is.
std::filesystem::path fromUtf8(const std::string& path) { return std::u8string(path.begin(), path.end()); }

std::string toUtf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return {s.begin(), s.end()};
}

std::string readBytes(const std::string& path) {
  std::ifstream in(fromUtf8(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readAll(platform::ReadStream& stream) {
  std::string all;
  char buffer[4096];
  // A return of zero or below ends the loop, so a read error reads as the end of the stream.
  for (std::ptrdiff_t n; (n = stream.readSome(buffer, sizeof buffer)) > 0;) all.append(buffer, std::size_t(n));
  return all;
}

std::string argsChild() { return toUtf8(std::filesystem::absolute(ARGS_CHILD_NAME)); }

bool waitUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void Findings::check(bool held, const std::string& what) {
  if (held) return;
  std::fprintf(stderr, "not so: %s\n", what.c_str());
  ++failures_;
}

void Findings::exit() {
  std::fflush(stderr);
  // _Exit runs no atexit handlers and flushes nothing, so standard error is flushed first or the
  // findings could be lost.
  std::_Exit(failures_ == 0 ? 0 : 1);
}

std::vector<std::string> ChildRun::args() const {
  std::vector<std::string> decoded;
  for (const std::string& line : lines) {
    if (line.rfind("arg:", 0) != 0) continue;
    std::string arg;
    // Each pair of hex digits after the prefix becomes one byte. For example, arg:6162 gives ab. A
    // bare arg: yields an empty argument, and an odd last digit is dropped.
    for (std::size_t i = 4; i + 1 < line.size(); i += 2) arg.push_back(char(std::stoi(line.substr(i, 2), nullptr, 16)));
    decoded.push_back(arg);
  }
  return decoded;
}

ChildRun runChild(const std::vector<std::string>& args,
                  const std::function<void(platform::ChildProcess&)>& prepare) {
  platform::ChildProcess child(args);
  if (prepare) prepare(child);
  // The pipe is taken after prepare and before start; if making it fails, its error stands as the
  // start error and nothing runs.
  platform::PipeResult pipe = child.pipeStdout();
  ChildRun run;
  if (!pipe.error.empty()) {
    run.startError = pipe.error;
    return run;
  }
  run.startError = child.start();
  if (!run.startError.empty()) return run;
  platform::LineScanner scanner(std::move(pipe.readEnd));
  while (scanner.scan()) run.lines.emplace_back(scanner.text());
  run.waitError = child.wait();
  return run;
}
