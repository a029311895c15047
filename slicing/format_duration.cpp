/*
 * Formats a nanosecond count as Chinese hours, minutes, seconds and milliseconds.
 */
#include "slicing/format_duration.h"

namespace slicing {

std::string formatDuration(std::int64_t elapsed) {
  constexpr std::int64_t second = 1000000000;
  double seconds = static_cast<double>(elapsed / second) +
                   static_cast<double>(elapsed % second) / 1e9;
  auto whole = static_cast<std::int64_t>(seconds);
  std::int64_t hours = whole / 3600;
  std::int64_t minutes = (whole % 3600) / 60;
  std::int64_t secs = whole % 60;
  // For 83456000000 ns, whole is 83, which gives 1分23秒, and the milliseconds are 83456 % 1000 =
  // 456.
  std::int64_t millis = (elapsed / 1000000) % 1000;

  std::string text;
  if (hours > 0) text += std::to_string(hours) + "小时";
  if (minutes > 0 || hours > 0) text += std::to_string(minutes) + "分";
  if (secs > 0 || (hours != 0 && minutes != 0)) text += std::to_string(secs) + "秒";
  text += std::to_string(millis) + "毫秒";
  return text;
}

}  // namespace slicing
