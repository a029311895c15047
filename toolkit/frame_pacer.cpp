/*
 * Turns noted input, changes, animation and a wake time into a count of passes owed. due folds
 * whatever has come due into that count, passDone spends one after each pass and may add a
 * follow-up, and nextDeadline gives the earliest time due could next add one.
 */
#include "toolkit/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

void FramePacer::noteInput() { passes_ = std::max(passes_, 2); }

void FramePacer::noteChange() { changePending_ = true; }

bool FramePacer::due(double now) {
  // Changes close together wait for changeInterval after the last served one; a change noted at
  // 5.03 after one served at 5.0 is served from 5.1.
  if (changePending_ && now >= lastChange_ + changeInterval) {
    changePending_ = false;
    lastChange_ = now;
    passes_ = std::max(passes_, 2);
  }
  if (animating_ && now >= lastPass_ + animationInterval) passes_ = std::max(passes_, 1);
  if (wakeAt_ && now >= *wakeAt_) {
    wakeAt_.reset();
    passes_ = std::max(passes_, 1);
  }
  return passes_ > 0;
}

std::optional<double> FramePacer::nextDeadline() const {
  std::optional<double> at = wakeAt_;
  auto earliest = [&](double t) { at = at ? std::min(*at, t) : t; };
  if (changePending_) earliest(lastChange_ + changeInterval);
  if (animating_) earliest(lastPass_ + animationInterval);
  return at;
}

void FramePacer::passDone(double now, bool outputChanged) {
  lastPass_ = now;
  if (passes_ > 0) --passes_;
  if (!outputChanged) {
    followUps_ = 0;
  } else if (passes_ == 0 && followUps_ < maxFollowUps) {
    // A pass that changed the output gets one more, which costs little when
    // nothing moves any more (an unchanged frame is not drawn).
    ++followUps_;
    passes_ = 1;
  }
}

double untilCaretToggle(float cursorAnim) {
  constexpr double on = 0.8, period = 1.2;
  if (cursorAnim <= 0) return on - cursorAnim;
  double phase = std::fmod(double(cursorAnim), period);
  // The phase within the 1.2 s cycle decides: phase 0.5 gives 0.3 s until the caret hides, phase
  // 1.0 gives 0.2 s until it shows.
  return phase <= on ? on - phase : period - phase;
}

}  // namespace toolkit
