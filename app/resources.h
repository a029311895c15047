#pragma once
// Data held inside the executable.
#include <span>

// The theme's one font, Noto Sans SC Regular.
std::span<const unsigned char> fontData();
// The application icon, a 200 by 200 PNG.
std::span<const unsigned char> iconData();
