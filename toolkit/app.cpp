/*
 * Owns the single App and decides whether it draws in the light or dark variant. The constructor
 * reads the layer's own setting; only when that names no variant does it start a desktop scheme
 * watch and wait up to half a second for its first answer, then combine setting, desktop scheme
 * and GTK_THEME in chooseVariant. Later answers from the watch thread are posted to the event
 * thread, where followDesktop recomputes the variant and asks for a redraw only when it changed.
 */
#include "toolkit/app.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>

#include "toolkit/desktop_settings.h"
#include "toolkit/event_loop.h"

namespace toolkit {
namespace {

// Set by create and dereferenced by current, so current must not be called before create.
App* currentApp = nullptr;

// The desktop's first answer, which start-up waits for a moment so that the
// window opens in the right variant. Without a session bus it comes at once.
class FirstScheme {
 public:
  // Only the first scheme is kept; later ones still wake a waiter but change nothing, since they
  // reach the app through the event queue.
  void put(DesktopScheme scheme) {
    std::lock_guard lock(mutex_);
    if (!scheme_) scheme_ = scheme;
    arrived_.notify_all();
  }
  // Returns once a scheme has arrived or the limit has passed, whichever is first; Unknown if
  // nothing came in time.
  DesktopScheme waitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, limit, [&] { return scheme_.has_value(); });
    return scheme_.value_or(DesktopScheme::Unknown);
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<DesktopScheme> scheme_;
};

}  // namespace

App::App(std::string id) : id_(std::move(id)) {
  setting_ = readVariantSetting(storageRoot());
  if (const char* gtk = std::getenv("GTK_THEME")) gtkTheme_ = gtk;
  if (!setting_) {
    // A later answer (or a change) reaches the event thread through the
    // queue and switches the variant live.
    auto first = std::make_shared<FirstScheme>();
    // The callback holds first by shared_ptr, so the watch thread can still put into it after the
    // constructor has returned and its local is gone.
    watch_ = std::make_unique<DesktopSchemeWatch>([first](DesktopScheme scheme) {
      first->put(scheme);
      postToEventThread([scheme] { App::current().followDesktop(scheme); });
    });
    desktop_ = first->waitFor(std::chrono::milliseconds(500));
  }
  variant_ = chooseVariant(setting_, desktop_, gtkTheme_.c_str());
}

void App::followDesktop(DesktopScheme scheme) {
  desktop_ = scheme;
  Variant v = chooseVariant(setting_, desktop_, gtkTheme_.c_str());
  // With a stored setting, a desktop change never alters the variant, so no redraw follows.
  if (v == variant_) return;
  variant_ = v;
  requestRedraw();
}

App& App::create(std::string id) {
  bindEventThread();
  // A function-local static is built only once; a later create returns the same app and its id is
  // ignored.
  static App app(std::move(id));
  currentApp = &app;
  return app;
}

App& App::current() { return *currentApp; }

void App::setTheme(std::shared_ptr<const Theme> theme) {
  theme_ = std::move(theme);
  requestRedraw();
}

const Theme& App::theme() const { return theme_ ? *theme_ : defaultTheme(); }

std::filesystem::path App::storageRoot() const { return settingsBase() / id_; }

// A missing file reads no lines and gives nullopt; the first exact match wins, so "variant = dark"
// or a trailing CR does not count.
std::optional<Variant> readVariantSetting(const std::filesystem::path& storageRoot) {
  std::ifstream in(storageRoot / "settings.ini");
  for (std::string line; std::getline(in, line);) {
    if (line == "variant=dark") return Variant::Dark;
    if (line == "variant=light") return Variant::Light;
  }
  return std::nullopt;
}

Variant chooseVariant(std::optional<Variant> setting, DesktopScheme desktop, const char* gtkTheme) {
  if (setting) return *setting;
  if (desktop == DesktopScheme::Dark) return Variant::Dark;
  if (desktop == DesktopScheme::Light) return Variant::Light;
  // For example, a GTK_THEME ending in ":dark" gives Dark when the desktop says Unknown or
  // NoPreference.
  if (gtkTheme && std::string_view(gtkTheme).ends_with(":dark")) return Variant::Dark;
  return Variant::Light;
}

}  // namespace toolkit
