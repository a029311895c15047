#pragma once
#include <cstdint>
#include <string>

namespace slicing {

// An elapsed time in nanoseconds as hours, minutes, seconds and milliseconds
// ("1小时0分0毫秒", "1分23秒456毫秒"). Zero seconds show only when hours and
// minutes are both non-zero.
std::string formatDuration(std::int64_t elapsed);

}  // namespace slicing
