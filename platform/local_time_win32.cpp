/*
 * Fills a local tm through localtime_s, into caller-owned storage.
 */
#include "platform/local_time.h"

namespace platform {

std::tm toLocalTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

}  // namespace platform
