/*
 * Number formatting and parsing built on std::to_chars and std::from_chars, which neither allocate
 * nor depend on the locale.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform {

std::string formatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";

  char buf[64];
  auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string text(buf, sci.ptr);
  auto e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  // The exponent is read from the shortest scientific text: 5e-05 has -5 and stays as it is, while
  // 1.23456e+05 has 5 and is redone in fixed form as 123456.
  if (exponent < -4 || exponent >= 6) return text;

  auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, fixed.ptr);
}

ParsedInt64 parseInt64(std::string_view digits) {
  ParsedInt64 parsed;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.value);
  // Trailing characters count as a failure too, with the same message.
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    parsed.value = 0;
    parsed.error = "parsing \"" + std::string(digits) + "\": value out of range";
  }
  return parsed;
}

bool holdsControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace platform
