#pragma once
// The light or dark preference that the desktop publishes for applications
// (on Linux: the XDG desktop portal's "color-scheme" setting; on Windows: the
// app mode).
#include <functional>
#include <memory>

namespace toolkit {

enum class DesktopScheme { Unknown, NoPreference, Dark, Light };

// The portal's value of "color-scheme": 1 prefers dark, 2 light, 0 (and any
// other) no preference.
DesktopScheme schemeFromPortalValue(uint32_t value);

// Follows the desktop's colour scheme without blocking its caller: onChange
// runs on a thread of the watch's own, first with the scheme found at start
// (Unknown when the desktop publishes none, e.g. without a session bus), then
// after every change. The destructor stops the thread; onChange no longer
// runs once it has returned.
class DesktopSchemeWatch {
 public:
  explicit DesktopSchemeWatch(std::function<void(DesktopScheme)> onChange);
  ~DesktopSchemeWatch();
  DesktopSchemeWatch(const DesktopSchemeWatch&) = delete;
  DesktopSchemeWatch& operator=(const DesktopSchemeWatch&) = delete;

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace toolkit
