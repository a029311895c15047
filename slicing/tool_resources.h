#pragma once
// The held tool store: programs put into the executable at build time, read
// back whole by entry name ("bin/" + file name).
#include <span>
#include <string>
#include <string_view>

namespace slicing {

struct ResourceRead {
  std::span<const unsigned char> bytes;  // the entry's bytes, valid for the whole run
  std::string error;                     // "open NAME: file does not exist" for a missing entry
};

struct ToolResources {
  ResourceRead readFile(std::string_view name) const;
};

inline constexpr ToolResources toolResources{};

}  // namespace slicing
