#pragma once
// What the segmenter's error-stream lines mean to the slicing job.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace slicing {

// A segment file of the job that the segmenter opens for writing.
struct OpenedSegment {
  std::string name;     // "00000012.ts"
  std::int64_t number;  // 12
};

// The segment named by a line "Opening '<segmentPrefix>DIGITS.ts' for
// writing", where segmentPrefix is how the segmenter was told the job
// folder (segmentPathPrefix); nothing for any other line, however many
// ".ts" it holds (the input's name, its metadata, the playlist).
std::optional<OpenedSegment> parseFFmpegProgressOutput(std::string_view line,
                                                       std::string_view segmentPrefix);

// The output stream and codec of a line in which the MPEG-TS muxer says it
// writes that stream as private data ("Stream 0, codec vp9, is muxed as a
// private data stream …").
struct PrivateDataStream {
  int index;
  std::string codec;
};
std::optional<PrivateDataStream> parsePrivateDataStream(std::string_view line);

// True when the line carries the finished output's label "out#0/hls".
// Writes two log lines.
bool checkFFmpegCompletion(std::string_view line);

}  // namespace slicing
