#pragma once
#include <ctime>

namespace platform {

// The local calendar time of a moment; safe from any thread.
std::tm toLocalTime(std::time_t moment);

}  // namespace platform
