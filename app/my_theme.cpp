/*
 * Passes colours, icons and sizes through to the toolkit's default theme unchanged, and answers
 * every font request, whatever the style, with the one font held in the executable.
 */
#include "app/my_theme.h"

#include "app/resources.h"

toolkit::Rgba MyTheme::Color(std::string_view name, toolkit::Variant variant) const {
  return toolkit::defaultTheme().Color(name, variant);
}

toolkit::StaticResource MyTheme::Font(toolkit::TextStyle) const {
  // Every style, bold included, gets the regular face.
  return {"./font/NotoSansSC-Regular.ttf", fontData()};
}

toolkit::StaticResource MyTheme::Icon(std::string_view name) const {
  return toolkit::defaultTheme().Icon(name);
}

float MyTheme::Size(std::string_view name) const { return toolkit::defaultTheme().Size(name); }
