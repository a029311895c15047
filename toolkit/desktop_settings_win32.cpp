/*
 * Uses APPDATA unless it is unset or empty, then the temporary folder.
 */
#include <cstdlib>

#include "toolkit/desktop_settings.h"

namespace toolkit {

std::filesystem::path settingsBase() {
  if (const wchar_t* appData = ::_wgetenv(L"APPDATA"); appData && *appData) return appData;
  return std::filesystem::temp_directory_path();
}

}  // namespace toolkit
