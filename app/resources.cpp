/*
 * Exposes the font and icon bytes linked into the executable as spans running from each start
 * symbol up to its end symbol.
 */
#include "app/resources.h"

extern "C" {
extern const unsigned char sliventa_font_start[];
extern const unsigned char sliventa_font_end[];
extern const unsigned char sliventa_icon_start[];
extern const unsigned char sliventa_icon_end[];
}

std::span<const unsigned char> fontData() {
  return {sliventa_font_start, sliventa_font_end};
}

std::span<const unsigned char> iconData() {
  return {sliventa_icon_start, sliventa_icon_end};
}
