#include "platform/stop_signals.h"

namespace platform {

// A windowed program gets neither signal nor console event: it is asked to
// close through its window, and a broken pipe is an error of the write.
void holdStopSignals() {}

void onStopSignal(std::function<void()>) {}

}  // namespace platform
