#pragma once
// What the segmenter's error-stream lines mean to the slicing job.
#include <string_view>

namespace slicing {

// The number of the segment file ("…00000012.ts") that the line names, or 0.
// In a line that names a file in single quotes, only the last path element
// of that file counts.
double parseFFmpegProgressOutput(std::string_view line);

// True when the line carries the finished output's label "out#0/hls".
// Writes two log lines.
bool checkFFmpegCompletion(std::string_view line);

}  // namespace slicing
