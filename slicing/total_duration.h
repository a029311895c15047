#pragma once
#include <string>

namespace slicing {

// The video's length in seconds as ffmpeg describes the input, 0 when none
// was found. Runs its own ffmpeg copy and returns once that has ended and
// been removed.
double getTotalDuration(const std::string& inputPath);

}  // namespace slicing
