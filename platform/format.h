#pragma once
#include <string>

namespace platform {

// The shortest text that reads back as the same double, in exponent form when
// the decimal exponent is below -4 or at least 6 ("5e-05", "1e+06");
// infinities as "+Inf"/"-Inf", not-a-number as "NaN".
std::string formatNumber(double value);

}  // namespace platform
