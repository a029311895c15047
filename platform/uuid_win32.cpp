/*
 * Builds a version 4 UUID from 16 bytes of system randomness, setting the version and variant bits
 * and formatting it by hand in lower-case hex.
 */
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <array>

#include "platform/uuid.h"

namespace platform {

std::string makeUuid() {
  std::array<unsigned char, 16> b{};
  ::BCryptGenRandom(nullptr, b.data(), static_cast<ULONG>(b.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4: random
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // the RFC 4122 variant
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups of hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[b[i] >> 4]);
    text.push_back(digits[b[i] & 0x0f]);
  }
  return text;
}

}  // namespace platform
