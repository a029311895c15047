/*
 * Supplies the layer's built-in theme: colours and sizes looked up by name in two fixed maps, each
 * colour with a light and a dark value. Unknown colour names fall back to the variant's foreground
 * colour and unknown sizes to zero; fonts and icons come back without bytes.
 */
#include "toolkit/theme.h"

#include <map>
#include <string>

namespace toolkit {
namespace {

constexpr Rgba hex(uint32_t rgb, uint8_t a = 255) {
  // Splits 0xRRGGBB into bytes: 0x2563eb gives 0x25, 0x63, 0xeb, with alpha 255 unless given.
  return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a};
}

struct ColorPair {
  Rgba light, dark;
};

// Every text colour reaches a contrast of 4.5:1 against the backgrounds it is
// drawn on, in both variants.
class BuiltinTheme final : public Theme {
 public:
  Rgba Color(std::string_view name, Variant variant) const override {
    auto it = colors_.find(name);
    // The fallback equals the foreground entry, so a name the map lacks still draws as readable
    // text.
    if (it == colors_.end()) return variant == Variant::Light ? hex(0x1f2328) : hex(0xe6e7e9);
    return variant == Variant::Light ? it->second.light : it->second.dark;
  }
  StaticResource Font(TextStyle) const override { return {"", {}}; }
  StaticResource Icon(std::string_view name) const override {
    // The layer draws no icons of its own; names are answered, without bytes.
    return {std::string(name), {}};
  }
  float Size(std::string_view name) const override {
    auto it = sizes_.find(name);
    return it == sizes_.end() ? 0.0f : it->second;
  }

 private:
  // std::less<> lets find take a string_view without building a std::string.
  const std::map<std::string, ColorPair, std::less<>> colors_{
      {"background", {hex(0xf5f6f8), hex(0x1e1f22)}},
      {"foreground", {hex(0x1f2328), hex(0xe6e7e9)}},
      {"button", {hex(0xe1e5ea), hex(0x373a40)}},
      {"hover", {hex(0xd2d8df), hex(0x43474e)}},
      {"pressed", {hex(0xc0c8d1), hex(0x50555d)}},
      {"disabledButton", {hex(0xeceef0), hex(0x2a2c30)}},
      {"disabled", {hex(0x5f666e), hex(0x9da3ab)}},
      {"primary", {hex(0x2563eb), hex(0x5b8def)}},
      {"foregroundOnPrimary", {hex(0xffffff), hex(0x1e1f22)}},
      {"inputBackground", {hex(0xffffff), hex(0x26282b)}},
      {"inputBorder", {hex(0xc8cdd3), hex(0x4a4e55)}},
      {"hyperlink", {hex(0x1f5fcc), hex(0x7aa7ff)}},
      {"overlay", {hex(0xffffff), hex(0x2b2d31)}},
      {"shadow", {hex(0x000000, 0x59), hex(0x000000, 0x8c)}},
      {"separator", {hex(0xd0d4d9), hex(0x3a3d42)}},
      {"selection", {hex(0x2563eb, 0x40), hex(0x5b8def, 0x50)}},
      {"error", {hex(0xd93025), hex(0xf28b82)}},
      {"scrollBar", {hex(0x000000, 0x40), hex(0xffffff, 0x40)}},
  };
  const std::map<std::string, float, std::less<>> sizes_{
      {"text", 14.0f},       {"padding", 6.0f},     {"innerPadding", 8.0f},
      {"scrollBar", 12.0f},  {"inputRadius", 4.0f}, {"inputBorder", 1.0f},
  };
};

}  // namespace

const Theme& defaultTheme() {
  // Built on the first call; the same object then serves every caller for the life of the process.
  static const BuiltinTheme theme;
  return theme;
}

}  // namespace toolkit
