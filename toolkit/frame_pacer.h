#pragma once
// When the window draws. A frame costs real CPU (~10 ms under a software
// renderer), so the loop draws only when something changed: at once for
// input, at most ten times a second for changes made from elsewhere (a job's
// progress needs no more), at display pace while an animation runs, and when
// a text field's caret toggles. Times are in seconds of one steady clock.
// Event thread only.
#include <optional>

namespace toolkit {

class FramePacer {
 public:
  static constexpr double changeInterval = 0.1;
  static constexpr double animationInterval = 1.0 / 60;
  // Passes in a row that may each change the output before the loop stops
  // looking (ImGui settles hover, popups and auto-sizing over a few frames).
  static constexpr int maxFollowUps = 3;

  // Input earns two passes at once: ImGui sees some input one frame late.
  void noteInput();
  // A change of state to draw; changes close together share one frame. It
  // gets two passes too: ImGui lays out some changes (a popup appearing)
  // over two frames, and an unchanged pass is cheap.
  void noteChange();
  // Whether an animation needs frames at display pace.
  void setAnimating(bool animating) { animating_ = animating; }
  // A time at which the output changes by itself (a caret toggle), if any.
  void setWakeAt(std::optional<double> at) { wakeAt_ = at; }

  // Whether a pass is due at `now`; turns what has come due into passes.
  bool due(double now);
  // When the loop must look again if nothing happens; none: sleep until an
  // event. Meaningful when no pass is due.
  std::optional<double> nextDeadline() const;
  // After each pass: whether its output differed from what was on screen
  // (or ImGui is still settling something).
  void passDone(double now, bool outputChanged);

 private:
  int passes_ = 1;  // the first frame
  int followUps_ = 0;
  bool changePending_ = false;
  bool animating_ = false;
  double lastChange_ = -1e9;
  double lastPass_ = -1e9;
  std::optional<double> wakeAt_;
};

// Seconds until ImGui's text caret next shows or hides, given its blink
// timer (visible while the timer is at most 0, then 0.8 s on, 0.4 s off).
double untilCaretToggle(float cursorAnim);

}  // namespace toolkit
