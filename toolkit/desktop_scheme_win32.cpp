// Windows' app mode: the AppsUseLightTheme value of the user's Personalize
// key, read at start and again after every change that the registry reports
// to a thread of the watch's own.
#include <windows.h>

#include <thread>
#include <utility>

#include "platform/win32_support.h"
#include "toolkit/desktop_scheme.h"

namespace toolkit {
namespace {

constexpr const wchar_t* personalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
// Watched with its sub-keys, so that Personalize's creation and deletion are
// seen as well as its values; CurrentVersion stands in while Themes is missing.
constexpr const wchar_t* watchedKeys[] = {L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes",
                                          L"Software\\Microsoft\\Windows\\CurrentVersion"};

DesktopScheme readAppMode() {
  DWORD light = 1;
  DWORD size = sizeof light;
  LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                                  nullptr, &light, &size);
  if (status != ERROR_SUCCESS) return DesktopScheme::Unknown;
  return light ? DesktopScheme::Light : DesktopScheme::Dark;
}

class UniqueKey {
 public:
  UniqueKey() = default;
  UniqueKey(UniqueKey&& o) noexcept : key_(std::exchange(o.key_, nullptr)) {}
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  ~UniqueKey() {
    if (key_) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

UniqueKey openWatchedKey() {
  UniqueKey key;
  for (const wchar_t* name : watchedKeys)
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, name, 0, KEY_NOTIFY, key.out()) == ERROR_SUCCESS) break;
  return key;
}

}  // namespace

struct DesktopSchemeWatch::Native {
  std::function<void(DesktopScheme)> onChange;
  // Manual reset: once set by the destructor, every later wait sees it.
  platform::UniqueHandle stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  platform::UniqueHandle changed{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  std::thread thread;

  void run() {
    DesktopScheme last = readAppMode();
    onChange(last);
    for (;;) {
      // A notification fires once and then has to be asked for again; the
      // key is opened anew each time, as Themes may have come or gone.
      UniqueKey key = openWatchedKey();
      constexpr DWORD filter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
      bool armed = key.get() &&
                   ::RegNotifyChangeKeyValue(key.get(), TRUE, filter, changed.get(), TRUE) == ERROR_SUCCESS;
      // Read after arming, so that a change in between is not lost.
      DesktopScheme now = readAppMode();
      if (now != last) onChange(last = now);
      HANDLE events[] = {stop.get(), changed.get()};
      DWORD woke = ::WaitForMultipleObjects(armed ? 2 : 1, events, FALSE, INFINITE);
      if (woke != WAIT_OBJECT_0 + 1) return;  // stopped, or the wait failed
    }
  }
};

DesktopSchemeWatch::DesktopSchemeWatch(std::function<void(DesktopScheme)> onChange)
    : native_(std::make_unique<Native>()) {
  native_->onChange = std::move(onChange);
  if (!native_->stop || !native_->changed) {
    native_->onChange(readAppMode());
    return;
  }
  native_->thread = std::thread([n = native_.get()] { n->run(); });
}

DesktopSchemeWatch::~DesktopSchemeWatch() {
  if (!native_->thread.joinable()) return;
  ::SetEvent(native_->stop.get());
  native_->thread.join();
}

}  // namespace toolkit
