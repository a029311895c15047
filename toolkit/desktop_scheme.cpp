/*
 * Turns the portal's numeric color-scheme value into a DesktopScheme; any number other than 1 or 2
 * falls back to NoPreference.
 */
#include "toolkit/desktop_scheme.h"

namespace toolkit {

DesktopScheme schemeFromPortalValue(uint32_t value) {
  switch (value) {
    case 1: return DesktopScheme::Dark;
    case 2: return DesktopScheme::Light;
    default: return DesktopScheme::NoPreference;
  }
}

}  // namespace toolkit
