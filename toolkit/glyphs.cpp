/*
 * Keeps one process-wide set of code points seen and a list of those not yet handed out, both
 * guarded by one mutex. noteText decodes outside the lock and adds only new ones,
 * takeNewCodePoints drains the list, and every entry point first seeds the basic set once through
 * a function-local static.
 */
#include "toolkit/glyphs.h"

#include <mutex>
#include <set>
#include <utility>

namespace toolkit {
namespace {

std::mutex glyphMutex;
std::set<uint32_t> known;
std::vector<uint32_t> fresh;

void addLocked(uint32_t cp) {
  // Only a first sighting goes to fresh, so each code point is handed out once however often it is
  // noted.
  if (known.insert(cp).second) fresh.push_back(cp);
}

struct Basics {
  Basics() {
    // Printable ASCII, the replacement character and the ellipsis are always
    // there: the layer's own texts and clipped text use them.
    for (uint32_t c = 0x20; c < 0x7f; ++c) addLocked(c);
    addLocked(0xfffd);
    addLocked(0x2026);
  }
};

void ensureBasicsLocked() { static Basics basics; }

}  // namespace

std::vector<uint32_t> decodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    // The lead byte's high bits give the length, e.g. 0xE2 has top nibble 14 and so starts three
    // bytes; a stray continuation byte gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cc = s[i + k];
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    // A bad sequence consumes one byte only, so decoding resumes at the very next byte.
    if (!ok) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void noteText(std::string_view utf8) {
  auto cps = decodeUtf8(utf8);
  std::lock_guard lock(glyphMutex);
  ensureBasicsLocked();
  // Control characters below U+0020, such as line ends and tabs, are never noted.
  for (uint32_t cp : cps)
    if (cp >= 0x20) addLocked(cp);
}

std::vector<uint32_t> takeNewCodePoints() {
  std::lock_guard lock(glyphMutex);
  ensureBasicsLocked();
  return std::exchange(fresh, {});
}

std::vector<uint32_t> noteCodePoints() {
  std::lock_guard lock(glyphMutex);
  ensureBasicsLocked();
  return {known.begin(), known.end()};
}

}  // namespace toolkit
