#pragma once
// Where the desktop keeps per-user settings; one file per platform behind
// this header.
#include <filesystem>

namespace toolkit {

// The folder that holds each program's settings folder: $XDG_CONFIG_HOME or
// ~/.config on Linux, %APPDATA% on Windows; the temporary folder when the
// environment names none.
std::filesystem::path settingsBase();

}  // namespace toolkit
