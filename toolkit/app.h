#pragma once
#include <filesystem>
#include <memory>
#include <string>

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
  Variant variant() const { return variant_; }

  // The layer's per-application storage, keyed by the identifier. Nothing is
  // created there unless something is stored.
  std::filesystem::path storageRoot() const;

 private:
  explicit App(std::string id);
  std::string id_;
  std::shared_ptr<const Theme> theme_;
  Variant variant_ = Variant::Light;
};

// The light or dark variant: the layer's own setting "variant" in
// <storageRoot>/settings.ini wins, else a dark GTK theme, else light.
Variant chooseVariant(const std::filesystem::path& storageRoot, const char* gtkTheme);

}  // namespace toolkit
