#include "toolkit/key_queue.h"

namespace toolkit {

namespace {
// GLFW_RELEASE is 0; press and repeat both mean "down".
bool isDown(int action) { return action != 0; }
}  // namespace

void KeyQueue::applyFrame(const std::function<void(const KeyEvent&)>& apply) {
  std::map<int, bool> downThisFrame;
  bool pressed = false;
  while (!events_.empty()) {
    const KeyEvent& e = events_.front();
    if (e.kind == KeyEvent::Kind::Key) {
      bool down = isDown(e.action);
      auto seen = downThisFrame.find(e.key);
      if (seen != downThisFrame.end() && seen->second != down) return;
      // No release after a press either: ctrl+v arrives as ctrl down, v down,
      // ctrl up, v up, and the frame must see v with ctrl still held.
      if (pressed && !down) return;
      pressed = pressed || down;
      downThisFrame[e.key] = down;
    }
    KeyEvent taken = e;
    events_.pop_front();
    apply(taken);
  }
}

}  // namespace toolkit
