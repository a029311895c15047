#include <fcntl.h>
#include <io.h>

#include "platform/win32_support.h"
#include "toolkit/chosen_file.h"

namespace toolkit {

ChosenFile openChosenFile(const std::string& path) {
  ChosenFile out;
  // Shared every way: a player or a copy that has the video open goes on.
  // Not inheritable (no security attributes).
  platform::UniqueHandle file(::CreateFileW(platform::toWide(path).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    DWORD code = ::GetLastError();
    out.outcome = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                      ? ChosenFile::Outcome::missing
                      : ChosenFile::Outcome::refused;
    out.error = "open " + platform::describeError(path, code);
    out.reason = out.error.substr(std::string("open " + path + ": ").size());
    return out;
  }
  // A pipe or a device (CON, COM1) is no video file.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    out.outcome = ChosenFile::Outcome::notRegular;
    return out;
  }
  // Binary: without _O_TEXT.
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY);
  if (fd < 0) {
    out.outcome = ChosenFile::Outcome::refused;
    out.reason = "no file descriptor left";
    out.error = "open " + path + ": " + out.reason;
    return out;
  }
  file.release();  // the descriptor owns it now
  out.outcome = ChosenFile::Outcome::opened;
  out.fd = platform::UniqueFd(fd);
  return out;
}

}  // namespace toolkit
