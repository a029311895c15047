#pragma once
// Keyboard input held for the frames that should see it. ImGui reads key
// state once a frame, so a press and its release handled in one frame would
// never be seen; the queue hands each frame only events up to the point where
// a key would change back, or a key would be released after one was pressed.
#include <deque>
#include <functional>
#include <map>

namespace toolkit {

struct KeyEvent {
  enum class Kind { Key, Char } kind = Kind::Key;
  int key = 0, scancode = 0, action = 0, mods = 0;  // GLFW's, for Kind::Key
  unsigned codePoint = 0;                           // for Kind::Char
};

class KeyQueue {
 public:
  void push(const KeyEvent& e) { events_.push_back(e); }
  bool empty() const { return events_.empty(); }

  // Applies the events this frame may see, in order; the rest wait.
  void applyFrame(const std::function<void(const KeyEvent&)>& apply);

 private:
  std::deque<KeyEvent> events_;
};

}  // namespace toolkit
