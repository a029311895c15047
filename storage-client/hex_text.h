/*
 * Turns a byte buffer into text twice its length, high nibble first, so the bytes 0x0A 0xFF give
 * "0aff".
 */
#pragma once

#include <cstddef>
#include <string>

// Bytes as lower-case hexadecimal, two digits each.
inline std::string hexText(const unsigned char* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}
