#pragma once
// The signals that end a program on POSIX: SIGTERM and SIGINT close the tool
// as closing its window does, and a reader of standard output or error that
// went away (SIGPIPE) never ends it. Children keep the default handling of
// every signal (ChildProcess resets it). On Windows there is nothing to do.
#include <functional>

namespace platform {

// Ignores SIGPIPE (a write to a broken stream then fails instead) and holds
// SIGTERM and SIGINT back from the calling thread and every thread it starts
// later. First thing in main, while the process has one thread.
void holdStopSignals();

// Runs onStop on a thread of its own each time SIGTERM or SIGINT arrives,
// one held back since holdStopSignals included. Once, after holdStopSignals.
void onStopSignal(std::function<void()> onStop);

}  // namespace platform
