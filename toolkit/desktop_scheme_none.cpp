// Desktops that publish no colour scheme the layer can read.
#include "toolkit/desktop_scheme.h"

namespace toolkit {

struct DesktopSchemeWatch::Native {};

DesktopSchemeWatch::DesktopSchemeWatch(std::function<void(DesktopScheme)> onChange) {
  onChange(DesktopScheme::Unknown);
}

DesktopSchemeWatch::~DesktopSchemeWatch() = default;

}  // namespace toolkit
