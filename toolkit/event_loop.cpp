/*
 * Keeps one process-wide queue of callbacks behind a mutex, plus a waker and a redraw flag; any
 * thread posts and wakes, and the event thread drains.
 */
#include "toolkit/event_loop.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace toolkit {
namespace {

std::mutex queueMutex;
std::deque<std::function<void()>> queue;
std::function<void()> waker;  // guarded by queueMutex
// A default id matches no thread, so isEventThread is false before binding.
std::atomic<std::thread::id> eventThread{};
std::atomic<bool> redrawRequested{false};

// Called under the lock so that a waker being removed (the window closing)
// is never called afterwards.
void wake() {
  std::lock_guard lock(queueMutex);
  if (waker) waker();
}

}  // namespace

void bindEventThread() { eventThread.store(std::this_thread::get_id()); }

bool isEventThread() { return eventThread.load() == std::this_thread::get_id(); }

void postToEventThread(std::function<void()> fn) {
  {
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(fn));
  }
  wake();
}

void runOnEventThread(std::function<void()> fn) {
  if (isEventThread()) {
    fn();
    // Work run directly queues nothing, so a frame is asked for explicitly.
    requestRedraw();
  } else {
    postToEventThread(std::move(fn));
  }
}

bool drainEventQueue() {
  bool ran = false;
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(queueMutex);
      if (queue.empty()) return ran;
      fn = std::move(queue.front());
      queue.pop_front();
    }
    // Run with the lock released: fn may post more work, which locks the same mutex, and that work
    // is then run in this same drain.
    fn();
    ran = true;
  }
}

void requestRedraw() {
  redrawRequested.store(true);
  wake();
}

bool takeRedrawRequest() { return redrawRequested.exchange(false); }

void setEventLoopWaker(std::function<void()> w) {
  std::lock_guard lock(queueMutex);
  waker = std::move(w);
}

}  // namespace toolkit
