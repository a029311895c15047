#pragma once
// Where the desktop keeps per-user settings and which theme it uses; one file
// per platform behind this header.
#include <filesystem>
#include <string>

namespace toolkit {

// The folder that holds each program's settings folder: $XDG_CONFIG_HOME or
// ~/.config on Linux, %APPDATA% on Windows; the temporary folder when the
// environment names none.
std::filesystem::path settingsBase();

// The desktop's theme name in GTK_THEME's form ("Adwaita:dark"); on Windows
// made from the app mode ("Windows:dark" or "Windows:light"). Empty when the
// desktop says nothing.
std::string desktopThemeName();

}  // namespace toolkit
