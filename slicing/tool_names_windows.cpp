/*
 * The Windows file names of the two held programs, both ending in .exe.
 */
#include "slicing/tool_names.h"

namespace slicing {

const char ffmpegFileName[] = "ffmpeg_windows.exe";
const char do3rizFileName[] = "do3riz-windows.exe";

}  // namespace slicing
