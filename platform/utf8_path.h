#pragma once
// UTF-8 text to a std::filesystem::path and back, the same on every
// platform. A std::string handed to std::filesystem::path, or taken from
// .string(), goes through the ANSI code page on Windows and loses what that
// cannot hold (CJK names among it).
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// With "/" between the components, on Windows too.
inline std::string genericUtf8FromPath(const std::filesystem::path& path) {
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
