// Windows' app mode: the AppsUseLightTheme value of the user's Personalize key,
// read once at start.
#include <windows.h>

#include "toolkit/desktop_scheme.h"

namespace toolkit {
namespace {

DesktopScheme readAppMode() {
  DWORD light = 1;
  DWORD size = sizeof light;
  LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                  L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  if (status != ERROR_SUCCESS) return DesktopScheme::Unknown;
  return light ? DesktopScheme::Light : DesktopScheme::Dark;
}

}  // namespace

struct DesktopSchemeWatch::Native {};

DesktopSchemeWatch::DesktopSchemeWatch(std::function<void(DesktopScheme)> onChange) { onChange(readAppMode()); }

DesktopSchemeWatch::~DesktopSchemeWatch() = default;

}  // namespace toolkit
