#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "toolkit/resource.h"

namespace toolkit {

enum class Variant { Light, Dark };

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool monospace = false;
  bool symbol = false;
  int tabWidth = 0;
};

// Everything the layer draws takes its colours, fonts, icons and sizes from
// the application's theme. Called on the event thread; implementations must
// not keep mutable state.
class Theme {
 public:
  virtual ~Theme() = default;
  virtual Rgba Color(std::string_view name, Variant variant) const = 0;
  virtual StaticResource Font(TextStyle style) const = 0;
  virtual StaticResource Icon(std::string_view name) const = 0;
  virtual float Size(std::string_view name) const = 0;
};

// The layer's built-in theme: one object for the process, made on first use.
// Its font is empty (the layer then uses its own fallback font).
const Theme& defaultTheme();

// Names the layer asks for.
namespace colorName {
inline constexpr std::string_view background = "background";
inline constexpr std::string_view foreground = "foreground";
inline constexpr std::string_view button = "button";
inline constexpr std::string_view hover = "hover";
inline constexpr std::string_view pressed = "pressed";
inline constexpr std::string_view disabledButton = "disabledButton";
inline constexpr std::string_view disabled = "disabled";
inline constexpr std::string_view primary = "primary";
// Text drawn over the primary colour (a progress bar's filled part).
inline constexpr std::string_view foregroundOnPrimary = "foregroundOnPrimary";
inline constexpr std::string_view inputBackground = "inputBackground";
inline constexpr std::string_view inputBorder = "inputBorder";
inline constexpr std::string_view hyperlink = "hyperlink";
inline constexpr std::string_view overlay = "overlay";
inline constexpr std::string_view shadow = "shadow";
inline constexpr std::string_view separator = "separator";
inline constexpr std::string_view selection = "selection";
inline constexpr std::string_view error = "error";
inline constexpr std::string_view scrollBar = "scrollBar";
}  // namespace colorName

namespace sizeName {
inline constexpr std::string_view text = "text";
inline constexpr std::string_view padding = "padding";  // between objects
// around a widget's text, and around the window's content
inline constexpr std::string_view innerPadding = "innerPadding";
inline constexpr std::string_view scrollBar = "scrollBar";
inline constexpr std::string_view inputRadius = "inputRadius";
inline constexpr std::string_view inputBorder = "inputBorder";
}  // namespace sizeName

}  // namespace toolkit
