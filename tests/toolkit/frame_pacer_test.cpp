#include "toolkit/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

using toolkit::FramePacer;

namespace {

// Plays the window's loop against a pacer on a simulated clock: at each of
// `events` the pacer is told something, then every pass that comes due up to
// the next event (or `until`) is run. Output changes on the first pass after
// each change or input; later passes find it settled. Returns the times of
// the passes that changed the output, i.e. the frames drawn.
struct Event {
  double at;
  enum Kind { Change, Input } kind;
};

std::vector<double> drawnFrames(FramePacer& pacer, const std::vector<Event>& events, double until) {
  std::vector<double> drawn;
  bool unsettled = false;
  double now = 0;
  auto runUntil = [&](double end) {
    for (;;) {
      if (!pacer.due(now)) {
        auto deadline = pacer.nextDeadline();
        if (!deadline || *deadline > end) return;
        now = std::max(now, *deadline);
        continue;
      }
      if (unsettled) drawn.push_back(now);
      pacer.passDone(now, std::exchange(unsettled, false));
    }
  };
  for (const Event& e : events) {
    runUntil(e.at);
    now = e.at;
    if (e.kind == Event::Change) {
      pacer.noteChange();
    } else {
      pacer.noteInput();
    }
    unsettled = true;
  }
  runUntil(until);
  return drawn;
}

FramePacer settled() {
  FramePacer pacer;
  while (pacer.due(0)) pacer.passDone(0, false);
  return pacer;
}

}  // namespace

TEST(FramePacerTest, JobUpdatesDrawAtMostTenFramesASecondAndTheLastOneIsDrawn) {
  struct Case {
    const char* name;
    double every;  // seconds between updates from a job thread
    double length;
  };
  for (const Case& c : std::vector<Case>{{"a thousand a second", 0.001, 2.0},
                                         {"thirty a second", 1.0 / 30, 3.0},
                                         {"a few", 0.4, 2.0}}) {
    SCOPED_TRACE(c.name);
    FramePacer pacer = settled();
    std::vector<Event> events;
    for (double t = 0.5; t < 0.5 + c.length; t += c.every) events.push_back({t, Event::Change});
    std::vector<double> drawn = drawnFrames(pacer, events, 10);
    ASSERT_FALSE(drawn.empty());
    for (size_t i = 1; i < drawn.size(); ++i)
      EXPECT_GE(drawn[i] - drawn[i - 1], FramePacer::changeInterval - 1e-9) << "frame " << i;
    EXPECT_LE(double(drawn.size()), c.length / std::max(c.every, FramePacer::changeInterval) + 2);
    // The last update is drawn, no later than one interval after it came.
    EXPECT_GE(drawn.back(), events.back().at);
    EXPECT_LE(drawn.back(), events.back().at + FramePacer::changeInterval + 1e-9);
    EXPECT_FALSE(pacer.nextDeadline()) << "sleeps until the next event once drawn";
  }
}

TEST(FramePacerTest, InputIsDrawnAtOnceEvenRightAfterAPacedFrame) {
  FramePacer pacer = settled();
  std::vector<double> drawn = drawnFrames(
      pacer, {{1.0, Event::Change}, {1.02, Event::Change}, {1.03, Event::Input}}, 5);
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_DOUBLE_EQ(drawn[0], 1.0);
  EXPECT_DOUBLE_EQ(drawn[1], 1.03);
}

TEST(FramePacerTest, InputGetsTwoPassesEvenWhenTheFirstChangesNothing) {
  FramePacer pacer = settled();
  pacer.noteInput();
  int passes = 0;
  while (pacer.due(1)) {
    pacer.passDone(1, false);
    ++passes;
  }
  EXPECT_EQ(passes, 2);
}

TEST(FramePacerTest, OutputThatKeepsChangingGetsOnlyAFewPassesMore) {
  FramePacer pacer;
  int passes = 0;
  while (pacer.due(0) && passes < 100) {
    pacer.passDone(0, true);
    ++passes;
  }
  EXPECT_EQ(passes, 1 + FramePacer::maxFollowUps);
  EXPECT_FALSE(pacer.nextDeadline());
}

TEST(FramePacerTest, WakesForAnimationsAndCaretTogglesOnly) {
  FramePacer pacer = settled();
  EXPECT_FALSE(pacer.nextDeadline()) << "idle: sleep until an event";

  pacer.setWakeAt(2.0);
  EXPECT_FALSE(pacer.due(1.9));
  EXPECT_DOUBLE_EQ(*pacer.nextDeadline(), 2.0);
  EXPECT_TRUE(pacer.due(2.0));
  pacer.passDone(2.0, true);
  pacer.setWakeAt(std::nullopt);
  while (pacer.due(2.0)) pacer.passDone(2.0, false);
  EXPECT_FALSE(pacer.nextDeadline());

  pacer.setAnimating(true);
  EXPECT_FALSE(pacer.due(2.001));
  EXPECT_DOUBLE_EQ(*pacer.nextDeadline(), 2.0 + FramePacer::animationInterval);
  EXPECT_TRUE(pacer.due(2.0 + FramePacer::animationInterval));
  pacer.passDone(2.0 + FramePacer::animationInterval, false);
  pacer.setAnimating(false);
  EXPECT_FALSE(pacer.due(3));
  EXPECT_FALSE(pacer.nextDeadline());
}

TEST(FramePacerTest, CaretTogglesFollowImGuisBlink) {
  struct Case {
    float anim;
    double until;
  };
  // Shown while the timer is at most 0 and for 0.8 s of each 1.2 s after.
  for (const Case& c : std::vector<Case>{
           {-0.3f, 1.1}, {0.0f, 0.8}, {0.5f, 0.3}, {1.0f, 0.2}, {1.3f, 0.7}, {2.2f, 0.2}}) {
    SCOPED_TRACE(c.anim);
    EXPECT_NEAR(toolkit::untilCaretToggle(c.anim), c.until, 1e-6);
  }
}
