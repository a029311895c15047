#include "slicing/tool_resources.h"

#include <array>

extern "C" {
extern const unsigned char sliventa_ffmpeg_start[];
extern const unsigned char sliventa_ffmpeg_end[];
extern const unsigned char sliventa_do3riz_start[];
extern const unsigned char sliventa_do3riz_end[];
}

namespace slicing {
namespace {

struct HeldFile {
  std::string_view name;
  const unsigned char* start;
  const unsigned char* end;
};

// This build holds the Linux programs only.
const std::array<HeldFile, 2> heldFiles{{
    {"bin/ffmpeg_linux", sliventa_ffmpeg_start, sliventa_ffmpeg_end},
    {"bin/do3riz-linux", sliventa_do3riz_start, sliventa_do3riz_end},
}};

}  // namespace

ResourceRead ToolResources::readFile(std::string_view name) const {
  for (const HeldFile& f : heldFiles) {
    if (f.name == name) return {{f.start, f.end}, ""};
  }
  return {{}, "open " + std::string(name) + ": file does not exist"};
}

}  // namespace slicing
