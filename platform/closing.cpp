#include "platform/closing.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/process.h"
#include "platform/temp_dir.h"

namespace platform {
namespace {

std::atomic<bool> closing{false};

}  // namespace

void endWorkLeftRunning() {
  closing.store(true);
  // Children first: a running program keeps its file (and on Windows its
  // folder) from being removed.
  endLiveChildren();
  removeLiveTempDirs();
}

bool isClosing() { return closing.load(); }

void waitForProcessEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace platform
