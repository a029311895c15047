#pragma once
#include <cstddef>
#include <span>
#include <string>

namespace toolkit {

// A named block of bytes that lives as long as the process (fonts, icons).
// Copies refer to the same bytes.
struct StaticResource {
  std::string name;
  std::span<const unsigned char> content;
};

}  // namespace toolkit
