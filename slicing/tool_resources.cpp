/*
 * Looks up a held program by its entry name among byte ranges that the build links into the
 * executable, each marked by a start and an end symbol.
 */
#include "slicing/tool_resources.h"

#include <array>

#include "slicing/tool_names.h"

extern "C" {
extern const unsigned char sliventa_ffmpeg_start[];
extern const unsigned char sliventa_ffmpeg_end[];
extern const unsigned char sliventa_do3riz_start[];
extern const unsigned char sliventa_do3riz_end[];
}

namespace slicing {
namespace {

struct HeldFile {
  std::string_view fileName;
  const unsigned char* start;
  const unsigned char* end;
};

// This build holds the programs of its own platform only.
const std::array<HeldFile, 2> heldFiles{{
    {ffmpegFileName, sliventa_ffmpeg_start, sliventa_ffmpeg_end},
    {do3rizFileName, sliventa_do3riz_start, sliventa_do3riz_end},
}};

}  // namespace

ResourceRead ToolResources::readFile(std::string_view name) const {
  for (const HeldFile& f : heldFiles) {
    // Only "bin/" followed by a held file name matches. On the Linux build, "bin/ffmpeg_linux"
    // gives that range, while a bare "ffmpeg_linux" falls through to the error.
    if (name.starts_with("bin/") && name.substr(4) == f.fileName) return {{f.start, f.end}, ""};
  }
  return {{}, "open " + std::string(name) + ": file does not exist"};
}

}  // namespace slicing
