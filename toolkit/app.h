#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/desktop_scheme.h"
#include "toolkit/theme.h"

namespace toolkit {

// The one application object. Created on the thread that will run the event
// loop; that thread becomes the event thread.
class App {
 public:
  static App& create(std::string id);
  static App& current();

  const std::string& id() const { return id_; }

  // Everything drawn afterwards uses this theme. Event thread.
  void setTheme(std::shared_ptr<const Theme> theme);
  const Theme& theme() const;
  // The light or dark variant in force; it follows the desktop's colour
  // scheme live. Event thread.
  Variant variant() const { return variant_; }
  // Takes a new desktop colour scheme into account. Event thread.
  void followDesktop(DesktopScheme scheme);

  // The layer's per-application storage, keyed by the identifier. Nothing is
  // created there unless something is stored.
  std::filesystem::path storageRoot() const;

 private:
  explicit App(std::string id);
  std::string id_;
  std::shared_ptr<const Theme> theme_;
  std::optional<Variant> setting_;
  std::string gtkTheme_;
  DesktopScheme desktop_ = DesktopScheme::Unknown;
  Variant variant_ = Variant::Light;
  std::unique_ptr<DesktopSchemeWatch> watch_;  // last: stopped first
};

// The layer's own setting "variant" (dark or light) in
// <storageRoot>/settings.ini, if it names one.
std::optional<Variant> readVariantSetting(const std::filesystem::path& storageRoot);

// The light or dark variant: the layer's own setting wins, else the desktop's
// colour scheme when it prefers one, else a dark GTK theme, else light.
Variant chooseVariant(std::optional<Variant> setting, DesktopScheme desktop, const char* gtkTheme);

}  // namespace toolkit
