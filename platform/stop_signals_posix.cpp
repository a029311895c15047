#include <csignal>
#include <thread>
#include <utility>

#include "platform/stop_signals.h"

namespace platform {
namespace {

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void holdStopSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  // Held back in every thread, the signals wait for the one thread that
  // takes them with sigwait; no handler runs amid other code.
  sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void onStopSignal(std::function<void()> onStop) {
  std::thread([onStop = std::move(onStop)] {
    sigset_t set = stopSignals();
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) == 0) onStop();
    }
  }).detach();
}

}  // namespace platform
