/*
 * Turns the Windows drive bitmask, bit 0 for A, into roots like C:/ in letter order.
 */
#include <windows.h>

#include "platform/files.h"

namespace platform {

std::vector<std::string> listDriveRoots() {
  std::vector<std::string> roots;
  DWORD drives = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (drives & (DWORD(1) << i)) roots.push_back(std::string(1, char('A' + i)) + ":/");
  return roots;
}

}  // namespace platform
