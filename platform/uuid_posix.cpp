/*
 * Makes a random UUID through libuuid's generator and lower-case formatter.
 */
#include <uuid/uuid.h>

#include "platform/uuid.h"

namespace platform {

std::string makeUuid() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

}  // namespace platform
