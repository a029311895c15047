#include <windows.h>

#include <cstdlib>

#include "toolkit/desktop_settings.h"

namespace toolkit {

std::filesystem::path settingsBase() {
  if (const wchar_t* appData = ::_wgetenv(L"APPDATA"); appData && *appData) return appData;
  return std::filesystem::temp_directory_path();
}

std::string desktopThemeName() {
  DWORD light = 1;
  DWORD size = sizeof light;
  LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                  L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  if (status != ERROR_SUCCESS) return "";
  return light ? "Windows:light" : "Windows:dark";
}

}  // namespace toolkit
