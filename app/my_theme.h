#pragma once
#include "toolkit/theme.h"

// The layer's default colours, icons and sizes, with every text drawn in the
// one held CJK font.
class MyTheme : public toolkit::Theme {
 public:
  toolkit::Rgba Color(std::string_view name, toolkit::Variant variant) const override;
  toolkit::StaticResource Font(toolkit::TextStyle style) const override;
  toolkit::StaticResource Icon(std::string_view name) const override;
  float Size(std::string_view name) const override;
};
