#include <string>

#include "platform/log.h"
#include "platform/win32_support.h"
#include "toolkit/open_url.h"
// After windows.h (through win32_support.h), whose types it uses.
#include <shellapi.h>

namespace toolkit {

void openUrl(const std::string& url) {
  // The shell's default handler for the address; returns once it is handed over.
  auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", platform::toWide(url).c_str(),
                                                          nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are ShellExecute's error codes.
  if (result <= 32) platform::logLine("cannot open " + url);
}

}  // namespace toolkit
