// The desktop's colour scheme from the XDG desktop portal's Settings
// interface on the session bus, read and watched with sd-bus on a thread of
// its own.
#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <cstdint>
#include <thread>

#include "platform/unique_fd.h"
#include "toolkit/desktop_scheme.h"

namespace toolkit {
namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* colorScheme = "color-scheme";
// Asks the bus to deliver only SettingChanged signals for this namespace and key; onChanged still
// checks both names itself.
constexpr const char* changeRule =
    "type='signal',path='/org/freedesktop/portal/desktop',"
    "interface='org.freedesktop.portal.Settings',member='SettingChanged',"
    "arg0='org.freedesktop.appearance',arg1='color-scheme'";

// The uint32 inside the reply's variants: Read wraps the value in one more
// variant than ReadOne does.
bool readValue(sd_bus_message* m, uint32_t& out) {
  // Enters at most four nested variants, stopping at anything other than a variant or a uint32; a
  // ReadOne reply enters one variant and then reads, a Read reply enters two.
  for (int depth = 0; depth < 4; ++depth) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0) return false;
    if (type == SD_BUS_TYPE_UINT32) return sd_bus_message_read_basic(m, SD_BUS_TYPE_UINT32, &out) > 0;
    if (type != SD_BUS_TYPE_VARIANT) return false;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0) return false;
  }
  return false;
}

struct BusUnref {
  // Queued messages are flushed before the connection is closed and released.
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

int msUntil(uint64_t usec) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t nowUsec = uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec) / 1000;
  // Rounds up, so 1500 µs ahead gives 2 ms rather than 1 and the poll does not wake early; a time
  // already past gives 0.
  return usec <= nowUsec ? 0 : int((usec - nowUsec + 999) / 1000);
}

}  // namespace

struct DesktopSchemeWatch::Native {
  std::function<void(DesktopScheme)> onChange;
  // The destructor writes to it to wake poll; if eventfd fails, run reports Unknown and returns at
  // once.
  platform::UniqueFd stop{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  // Lets run guarantee at least one report and keeps a failed reply from reporting Unknown after
  // something was already reported.
  bool reported = false;
  // The fallback to Read is tried only once.
  bool triedRead = false;
  std::thread thread;

  void report(DesktopScheme scheme) {
    reported = true;
    onChange(scheme);
  }

  void ask(sd_bus* bus, const char* method) {
    int r = sd_bus_call_method_async(bus, nullptr, portalName, portalPath, settingsInterface, method,
                                     onReply, this, "ss", appearance, colorScheme);
    // When the call cannot even be queued, Unknown is reported at once.
    if (r < 0) report(DesktopScheme::Unknown);
  }

  static int onReply(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* n = static_cast<Native*>(self);
    if (const sd_bus_error* e = sd_bus_message_get_error(m)) {
      // Portals older than version 2 have Read only.
      if (!n->triedRead && sd_bus_error_has_name(e, SD_BUS_ERROR_UNKNOWN_METHOD)) {
        n->triedRead = true;
        n->ask(sd_bus_message_get_bus(m), "Read");
      } else if (!n->reported) {
        n->report(DesktopScheme::Unknown);
      }
      return 0;
    }
    uint32_t value = 0;
    // A reply without a readable uint32 reports Unknown.
    n->report(readValue(m, value) ? schemeFromPortalValue(value) : DesktopScheme::Unknown);
    return 0;
  }

  static int onChanged(sd_bus_message* m, void* self, sd_bus_error*) {
    const char* ns = nullptr;
    const char* key = nullptr;
    uint32_t value = 0;
    // The signal carries namespace and key first, then the value inside a variant that readValue
    // enters.
    if (sd_bus_message_read(m, "ss", &ns, &key) < 0) return 0;
    if (std::string_view(ns) != appearance || std::string_view(key) != colorScheme) return 0;
    if (readValue(m, value)) static_cast<Native*>(self)->report(schemeFromPortalValue(value));
    return 0;
  }

  void run() {
    sd_bus* raw = nullptr;
    // Without a session bus the first answer is Unknown straight away.
    if (!stop || sd_bus_open_user(&raw) < 0) {
      report(DesktopScheme::Unknown);
      return;
    }
    std::unique_ptr<sd_bus, BusUnref> bus(raw);
    // Floating slots: they live as long as the connection.
    if (sd_bus_add_match_async(bus.get(), nullptr, changeRule, onChanged, nullptr, this) < 0) {
      report(DesktopScheme::Unknown);
      return;
    }
    ask(bus.get(), "ReadOne");
    for (;;) {
      // A positive result means work was done and more may be queued, so it processes again before
      // polling; zero means idle.
      int r = sd_bus_process(bus.get(), nullptr);
      if (r < 0) break;  // the bus went away
      if (r > 0) continue;
      uint64_t until = 0;
      int timeout = -1;
      // Waits until the earliest pending call's deadline if there is one, else until the bus or
      // the stop descriptor is ready.
      if (sd_bus_get_timeout(bus.get(), &until) > 0 && until != UINT64_MAX) timeout = msUntil(until);
      pollfd fds[2] = {{sd_bus_get_fd(bus.get()), short(sd_bus_get_events(bus.get())), 0},
                       {stop.get(), POLLIN, 0}};
      if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
      // Stopping returns without the final report, so onChange does not run after the destructor
      // has begun.
      if (fds[1].revents) return;
    }
    // When the bus fails, the caller still gets at least one answer.
    if (!reported) report(DesktopScheme::Unknown);
  }
};

DesktopSchemeWatch::DesktopSchemeWatch(std::function<void(DesktopScheme)> onChange)
    : native_(std::make_unique<Native>()) {
  native_->onChange = std::move(onChange);
  // The thread holds a raw pointer to Native, which stays alive until the destructor has joined
  // it.
  native_->thread = std::thread([n = native_.get()] { n->run(); });
}

DesktopSchemeWatch::~DesktopSchemeWatch() {
  uint64_t one = 1;
  // The write wakes poll; join then waits for run to return, after which onChange cannot run
  // again.
  if (native_->stop) (void)!::write(native_->stop.get(), &one, sizeof one);
  native_->thread.join();
}

}  // namespace toolkit
