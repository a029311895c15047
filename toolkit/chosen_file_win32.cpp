#include <io.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/win32_support.h"
#include "toolkit/chosen_file.h"

namespace toolkit {

ChosenFile openChosenFile(const std::string& path) {
  ChosenFile out;
  // Shared every way, so a player or a copy that has the video open goes
  // on; CreateFileW does not wait for a pipe or a device.
  platform::OpenedFile opened = platform::openFileForReading(path);
  if (!opened.fd) {
    out.outcome = platform::pathExists(path) ? ChosenFile::Outcome::refused : ChosenFile::Outcome::missing;
    out.error = opened.error;
    out.reason = opened.error.substr(std::min(opened.error.size(), ("open " + path + ": ").size()));
    return out;
  }
  // A pipe or a device (CON, COM1) is no video file.
  auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(opened.fd.get()));
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    out.outcome = ChosenFile::Outcome::notRegular;
    return out;
  }
  out.outcome = ChosenFile::Outcome::opened;
  out.fd = std::move(opened.fd);
  return out;
}

}  // namespace toolkit
