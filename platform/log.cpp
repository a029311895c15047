#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/closing.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace platform {
namespace {

std::mutex outputMutex;

void writeLine(StandardStream stream, const std::string& s) {
  std::lock_guard lock(outputMutex);
  // Nowhere left to report a broken log stream: the outcome is not looked at.
  writeStandardStream(stream, {reinterpret_cast<const unsigned char*>(s.data()), s.size()});
}

std::string timestamp() {
  std::tm local = toLocalTime(std::time(nullptr));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

}  // namespace

void logLine(std::string_view text) {
  std::string line = timestamp();
  line.append(text);
  if (line.back() != '\n') line.push_back('\n');
  writeLine(StandardStream::error, line);
}

void logFatal(std::string_view text) {
  logLine(text);
  // While the tool closes, a job's failure (its folder removed under it) must
  // not cut the closing short or decide the exit status.
  if (isClosing()) waitForProcessEnd();
  std::_Exit(1);
}

void writeTrace(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  writeLine(StandardStream::output, line);
}

}  // namespace platform
