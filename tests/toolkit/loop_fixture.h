#pragma once
// Runs a stand-in event thread that drains the layer's queue, the way the
// window's loop does, so widgets can be changed from other threads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "toolkit/event_loop.h"

class EventThread {
 public:
  EventThread() {
    thread_ = std::thread([this] {
      toolkit::bindEventThread();
      toolkit::setEventLoopWaker([this] {
        std::lock_guard lock(m_);
        woken_ = true;
        cv_.notify_one();
      });
      bound_.set_value();
      while (!stop_) {
        {
          std::unique_lock lock(m_);
          cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return woken_; });
          woken_ = false;
        }
        toolkit::drainEventQueue();
      }
      toolkit::drainEventQueue();
    });
    bound_.get_future().wait();
  }
  ~EventThread() {
    stop_ = true;
    toolkit::postToEventThread([] {});
    thread_.join();
    toolkit::setEventLoopWaker(nullptr);
  }

  // Runs fn on the event thread and waits for its result: everything posted
  // before has been applied by then.
  template <class F>
  auto call(F fn) {
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    toolkit::postToEventThread([&task] { task(); });
    return result.get();
  }

 private:
  std::thread thread_;
  std::promise<void> bound_;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
};
