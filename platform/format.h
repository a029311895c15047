#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The shortest text that reads back as the same double, in exponent form when
// the decimal exponent is below -4 or at least 6 ("5e-05", "1e+06");
// infinities as "+Inf"/"-Inf", not-a-number as "NaN".
std::string formatNumber(double value);

struct ParsedInt64 {
  std::int64_t value = 0;  // 0 on error
  std::string error;       // empty on success
};

// A run of decimal digits (leading zeros allowed) as a signed 64-bit integer;
// the error reads `parsing "DIGITS": value out of range` when it does not fit.
ParsedInt64 parseInt64(std::string_view digits);

// Whether the text holds a C0 control character (0x00 to 0x1F) or DEL.
bool holdsControl(std::string_view text);

}  // namespace platform
