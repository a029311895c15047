#include "toolkit/app.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "toolkit/desktop_settings.h"
#include "toolkit/event_loop.h"

namespace toolkit {
namespace {
App* currentApp = nullptr;
}

App::App(std::string id) : id_(std::move(id)) {
  variant_ = chooseVariant(storageRoot(), desktopThemeName().c_str());
}

App& App::create(std::string id) {
  bindEventThread();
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

Variant chooseVariant(const std::filesystem::path& storageRoot, const char* gtkTheme) {
  std::ifstream in(storageRoot / "settings.ini");
  for (std::string line; std::getline(in, line);) {
    if (line == "variant=dark") return Variant::Dark;
    if (line == "variant=light") return Variant::Light;
  }
  if (gtkTheme && std::string_view(gtkTheme).ends_with(":dark")) return Variant::Dark;
  return Variant::Light;
}

}  // namespace toolkit
