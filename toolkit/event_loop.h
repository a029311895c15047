#pragma once
// The event thread and the queue of work handed to it. Every widget change
// from another thread goes through here, so widget state is only ever touched
// on the event thread.
#include <functional>

namespace toolkit {

// Makes the calling thread the event thread (done when the application is
// created).
void bindEventThread();
bool isEventThread();

// Queues fn for the event thread and wakes it. Safe from any thread.
void postToEventThread(std::function<void()> fn);

// Runs fn now when called on the event thread, else posts it.
void runOnEventThread(std::function<void()> fn);

// Runs everything queued so far, in order. Event thread only. Returns whether
// anything ran.
bool drainEventQueue();

// Asks for another frame without queuing work (e.g. after a change made on
// the event thread itself). Safe from any thread.
void requestRedraw();
// Takes and clears the redraw request.
bool takeRedrawRequest();

// What wakes a sleeping event loop (glfwPostEmptyEvent while a window runs).
void setEventLoopWaker(std::function<void()> wake);

}  // namespace toolkit
