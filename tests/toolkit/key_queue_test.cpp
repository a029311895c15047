#include <gtest/gtest.h>

#include "toolkit/key_queue.h"

using namespace toolkit;

namespace {

constexpr int press = 1, release = 0, repeat = 2;
constexpr int ctrl = 341, a = 65, v = 86, enter = 257;

KeyEvent key(int k, int action) { return {KeyEvent::Kind::Key, k, 0, action, 0, 0}; }
KeyEvent chr(unsigned c) { return {KeyEvent::Kind::Char, 0, 0, 0, 0, c}; }

// Each frame's events, written as "key:action" or "'c'".
std::vector<std::vector<std::string>> frames(std::vector<KeyEvent> events) {
  KeyQueue q;
  for (const auto& e : events) q.push(e);
  std::vector<std::vector<std::string>> out;
  while (!q.empty()) {
    out.emplace_back();
    q.applyFrame([&](const KeyEvent& e) {
      out.back().push_back(e.kind == KeyEvent::Kind::Char
                               ? "'" + std::string(1, char(e.codePoint)) + "'"
                               : std::to_string(e.key) + ":" + std::to_string(e.action));
    });
  }
  return out;
}

}  // namespace

TEST(KeyQueue, NoFrameSeesAKeyGoDownAndUpAgain) {
  using F = std::vector<std::vector<std::string>>;
  // ctrl+a: both down in one frame, both up in the next.
  EXPECT_EQ(frames({key(ctrl, press), key(a, press), key(a, release), key(ctrl, release)}),
            (F{{"341:1", "65:1"}, {"65:0", "341:0"}}));
  // Typing "vv" then Enter: every stroke is seen.
  EXPECT_EQ(frames({key(v, press), chr('v'), key(v, release), key(v, press), chr('v'),
                    key(v, release), key(enter, press), key(enter, release)}),
            (F{{"86:1", "'v'"}, {"86:0"}, {"86:1", "'v'"}, {"86:0", "257:1"}, {"257:0"}}));
  // A shortcut whose modifier is let go first still sees the modifier held.
  EXPECT_EQ(frames({key(ctrl, press), key(v, press), key(ctrl, release), key(v, release)}),
            (F{{"341:1", "86:1"}, {"341:0", "86:0"}}));
  // Auto-repeat keeps the key down: one frame.
  EXPECT_EQ(frames({key(a, press), key(a, repeat), key(a, repeat)}), (F{{"65:1", "65:2", "65:2"}}));
}
