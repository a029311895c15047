/*
 * The Linux file names of the held ffmpeg and storage client programs.
 */
#include "slicing/tool_names.h"

namespace slicing {

const char ffmpegFileName[] = "ffmpeg_linux";
const char do3rizFileName[] = "do3riz-linux";

}  // namespace slicing
