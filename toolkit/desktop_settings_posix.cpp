/*
 * Uses XDG_CONFIG_HOME, then HOME's .config, skipping either when unset or empty, before falling
 * back to the temporary folder.
 */
#include <cstdlib>

#include "toolkit/desktop_settings.h"

namespace toolkit {

std::filesystem::path settingsBase() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config";
  return std::filesystem::temp_directory_path();
}

}  // namespace toolkit
