#pragma once
// What closing the tool does to the work its jobs still run: their child
// processes are ended and their temporary folders removed, so that nothing
// outlives the window.

namespace platform {

// Ends every child process that a ChildProcess started and nobody has waited
// for yet, waits until each has ended (a few seconds at most), then removes
// every folder from makeTempDir that its owner has not removed. From the
// first call on, a thread that would start a child, make a temporary folder
// or end the process for a fatal failure waits for the process to end
// instead. Called once, by main, after the window has closed; any thread.
void endWorkLeftRunning();

// Whether endWorkLeftRunning has begun. Any thread.
bool isClosing();

// Parks the calling thread until the process ends around it.
[[noreturn]] void waitForProcessEnd();

}  // namespace platform
