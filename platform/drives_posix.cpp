/*
 * Gives no drive roots: POSIX paths have no drive letters.
 */
#include "platform/files.h"

namespace platform {

std::vector<std::string> listDriveRoots() { return {}; }

}  // namespace platform
